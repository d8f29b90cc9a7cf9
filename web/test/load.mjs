// Measures how long the site takes to its first frame in headless Chromium over a throttled link (DevTools'
// network emulation), its files compressed and as they are, on a first visit (nothing cached).
//   node load.mjs SITE [MBIT_PER_S] [LATENCY_MS]
import { resolve } from 'node:path';
import { Browser, serveSite } from './browser.mjs';

const site = resolve(process.argv[2] || '');
const mbit = Number(process.argv[3] || 20);
const latency = Number(process.argv[4] || 20);
const kRuns = 3;

// One first visit; resolves to the time to the first frame, the bytes on the wire and the statuses shown.
async function visit(url) {
  const browser = await Browser.launch({ width: 800, height: 900 });
  try {
    const page = await browser.newPage();
    const bytes = new Map();
    browser.on((m) => {
      if (m.sessionId === page.sessionId && m.method === 'Network.loadingFinished')
        bytes.set(m.params.requestId, m.params.encodedDataLength);
    });
    await page.send('Network.enable');
    await page.send('Network.setCacheDisabled', { cacheDisabled: true });
    await page.send('Network.emulateNetworkConditions', { offline: false, latency,
      downloadThroughput: mbit * 1e6 / 8, uploadThroughput: mbit * 1e6 / 8 });
    // In the page: each status text once, and the moment the program first puts a frame on the canvas.
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: `
      window.loadSeen = { statuses: [], firstFrameMs: null };
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        if (loadSeen.firstFrameMs === null && this.canvas.id === 'canvas') loadSeen.firstFrameMs = performance.now();
        return put.apply(this, args);
      };
      const look = () => {
        const s = document.getElementById('status');
        if (s && loadSeen.statuses[loadSeen.statuses.length - 1] !== s.textContent) loadSeen.statuses.push(s.textContent);
        if (loadSeen.firstFrameMs === null) requestAnimationFrame(look);
      };
      requestAnimationFrame(look);` });
    await page.goto(url);
    await page.waitFor('window.loadSeen.firstFrameMs !== null', 'no first frame', 120);
    const seen = await page.evaluate('window.loadSeen');
    const total = [...bytes.values()].reduce((a, b) => a + b, 0);
    return { ms: seen.firstFrameMs, bytes: total, statuses: seen.statuses };
  } finally {
    await browser.close();
  }
}

let code = 0;
try {
  console.log(`first visit at ${mbit} Mbit/s, ${latency} ms latency; ${kRuns} runs each`);
  for (const plain of [true, false]) {
    const server = await serveSite(site, { plain });
    try {
      const runs = [];
      for (let i = 0; i < kRuns; ++i) runs.push(await visit(server.url));
      const label = plain ? 'as they are' : 'compressed';
      console.log(`${label.padEnd(12)} first frame ${runs.map((r) => (r.ms / 1000).toFixed(2)).join(', ')} s; ` +
        `${runs.map((r) => r.bytes).join(', ')} bytes on the wire`);
      const shown = runs[0].statuses;
      console.log(`${''.padEnd(12)} ${shown.length} statuses shown, from ${JSON.stringify(shown[1])} to ` +
        `${JSON.stringify(shown[shown.length - 2])}`);
    } finally {
      await server.close();
    }
  }
} catch (error) {
  console.log(`FAIL: ${error.message}`);
  code = 1;
}
process.exit(code);
