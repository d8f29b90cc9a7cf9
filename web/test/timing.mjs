// Measures the game's loop in headless Chromium: at each interval a flight of some seconds in a visible tab,
// the ticks counted against elapsed / interval; then the same in a tab put in the background.
//   node timing.mjs TIMING_SITE [SECONDS]
import { resolve } from 'node:path';
import { Browser, serve } from './browser.mjs';

const site = resolve(process.argv[2] || '');
const seconds = Number(process.argv[3] || 3);
const kIntervals = [1, 2, 5, 10, 60];

// One run of the timing program in the page; resolves to its figures.
async function measure(page, url, interval, runSeconds, what) {
  page.console.length = 0;
  await page.goto(`${url}?interval=${interval}&seconds=${runSeconds}`);
  await page.waitFor(`document.body.dataset.state === 'ended'`, `${what}: the measurement did not end`,
    runSeconds * 3 + 30);
  const line = page.console.find((l) => l.startsWith('log: ORVEX-TIMING '));
  if (!line) throw new Error(`${what}: no figures in the console: ${page.console.join(' | ')}`);
  return JSON.parse(line.slice('log: ORVEX-TIMING '.length));
}

function row(label, r) {
  return `${label.padEnd(12)} ${String(r.interval).padStart(4)} ${String(r.ticks).padStart(7)} ` +
    `${r.expected.toFixed(1).padStart(9)} ${r.percent.toFixed(2).padStart(8)} ` +
    `${r.medianLateMs.toFixed(2).padStart(8)} ${r.p99LateMs.toFixed(2).padStart(8)} ${r.worstLateMs.toFixed(2).padStart(8)}`;
}

const server = await serve(site);
const browser = await Browser.launch();
let code = 0;
try {
  const version = await browser.send('Browser.getVersion');
  console.log(`${version.product}, ${seconds} s a run; count% = ticks / (elapsed / interval); lateness of each ` +
    'tick against its slot of the schedule, in ms');
  console.log(`${'tab'.padEnd(12)} ${'ms'.padStart(4)} ${'ticks'.padStart(7)} ${'expected'.padStart(9)} ` +
    `${'count%'.padStart(8)} ${'median'.padStart(8)} ${'p99'.padStart(8)} ${'worst'.padStart(8)}`);
  const page = await browser.newPage();
  for (const interval of kIntervals)
    console.log(row('visible', await measure(page, server.url, interval, seconds, `${interval} ms`)));

  // In the background: another tab in front while the flight runs.
  for (const interval of [10, 60]) {
    const runSeconds = Math.max(seconds, 6);
    page.console.length = 0;
    await page.goto(`${server.url}?interval=${interval}&seconds=${runSeconds}`);
    await page.waitFor(`document.body.dataset.state === 'running'`, 'the background measurement did not start',
      30);
    const front = await browser.newPage();
    await browser.send('Target.activateTarget', { targetId: front.targetId });
    const hidden = await page.evaluate('document.visibilityState');
    await page.waitFor(`document.body.dataset.state === 'ended'`, 'the background measurement did not end',
      runSeconds * 3 + 30);
    const line = page.console.find((l) => l.startsWith('log: ORVEX-TIMING '));
    if (!line) throw new Error(`background: no figures: ${page.console.join(' | ')}`);
    const figures = JSON.parse(line.slice('log: ORVEX-TIMING '.length));
    console.log(`${row('background', figures)}   (the tab was ${hidden})`);
    await browser.send('Target.closeTarget', { targetId: front.targetId });
    await browser.send('Target.activateTarget', { targetId: page.targetId });
  }
} catch (error) {
  console.log(`FAIL: ${error.message}`);
  code = 1;
} finally {
  await browser.close();
  server.close();
}
process.exit(code);
