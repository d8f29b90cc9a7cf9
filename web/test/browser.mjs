// Headless Chromium driven through its DevTools protocol on a pipe, a static server on 127.0.0.1 for the
// site, and the few page operations the browser tests need (keys, clicks, the canvas's pixels, screenshots).
import { spawn, execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.ttf': 'font/ttf', '.txt': 'text/plain; charset=utf-8',
};

// Serves the folder on 127.0.0.1 at a free port; resolves to { url, close }.
export function serve(folder) {
  const server = createServer((request, response) => {
    let path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    path = normalize(join(folder, path));
    if (!path.startsWith(folder + sep) && path !== folder) {
      response.writeHead(403).end();
      return;
    }
    try {
      if (statSync(path).isDirectory()) path = join(path, 'index.html');
      const body = readFileSync(path);
      response.writeHead(200, { 'Content-Type': kTypes[extname(path)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
    });
  });
}

// Serves the folder with the site's own server (web/serve.py, what scripts/web.sh --serve runs), which sends
// the precompressed files; resolves to { url, close }. With plain, it sends only the files as they are.
export function serveSite(folder, { plain = false } = {}) {
  const script = join(dirname(fileURLToPath(import.meta.url)), '..', 'serve.py');
  const child = spawn('python3', [script, '--port', '0', ...(plain ? ['--plain'] : []), folder],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let said = '';
    child.stdout.on('data', (data) => {
      said += data;
      const found = /at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(said);
      if (found) {
        const closed = new Promise((r) => child.once('exit', r));
        resolve({ url: found[1], close: () => { child.kill(); return closed; } });
      }
    });
    child.once('exit', (code) => reject(new Error(`web/serve.py ended (${code}) before serving: ${said}`)));
  });
}

// The chromium on the PATH (Debian's package).
export function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on the PATH; scripts/web.sh --test installs Debian\'s chromium');
}

export class Browser {
  // Starts headless Chromium with an empty profile of its own, spoken to over --remote-debugging-pipe.
  static async launch({ width = 700, height = 900, scale = 1 } = {}) {
    const profile = mkdtempSync(join(tmpdir(), 'orvex-chromium-'));
    const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
      '--remote-debugging-pipe', '--autoplay-policy=user-gesture-required',
      `--window-size=${width},${height}`, `--force-device-scale-factor=${scale}`, 'about:blank'];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    const child = spawn(findChromium(), args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Browser(child, profile);
    await browser.send('Target.setDiscoverTargets', { discover: true });
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = '';
    child.stderr.on('data', (data) => { this.stderr = (this.stderr + data).slice(-4000); });
    let buffered = Buffer.alloc(0);
    child.stdio[4].on('data', (data) => {
      buffered = Buffer.concat([buffered, data]);
      let end;
      while ((end = buffered.indexOf(0)) >= 0) {
        const message = JSON.parse(buffered.subarray(0, end).toString());
        buffered = buffered.subarray(end + 1);
        this.dispatch(message);
      }
    });
    child.on('exit', (code) => {
      const gone = new Error(`chromium ended (${code}): ${this.stderr}`);
      for (const { reject } of this.pending.values()) reject(gone);
      this.pending.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      else waiting.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  on(listener) { this.listeners.push(listener); }

  // A new tab, attached.
  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    return page;
  }

  // Ends Chromium (killed after 5 s) and removes its profile.
  async close() {
    const exited = this.child.exitCode !== null ? Promise.resolve()
      : new Promise((resolve) => this.child.once('exit', resolve));
    this.send('Browser.close').catch(() => {});
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await exited;
    clearTimeout(timer);
    rmSync(this.profile, { recursive: true, force: true, maxRetries: 5 });
  }
}

// What the test types: DOM key, DOM code and the key code SDL reads.
const kKeys = {
  Space: { key: ' ', code: 'Space', keyCode: 32 },
  Escape: { key: 'Escape', code: 'Escape', keyCode: 27 },
  PageUp: { key: 'PageUp', code: 'PageUp', keyCode: 33 },
  PageDown: { key: 'PageDown', code: 'PageDown', keyCode: 34 },
  ArrowUp: { key: 'ArrowUp', code: 'ArrowUp', keyCode: 38 },
  ArrowDown: { key: 'ArrowDown', code: 'ArrowDown', keyCode: 40 },
  S: { key: 's', code: 'KeyS', keyCode: 83 },
  1: { key: '1', code: 'Digit1', keyCode: 49 },
  2: { key: '2', code: 'Digit2', keyCode: 50 },
  0: { key: '0', code: 'Digit0', keyCode: 48 },
  F5: { key: 'F5', code: 'F5', keyCode: 116 },
  R: { key: 'r', code: 'KeyR', keyCode: 82 },
  Equal: { key: '=', code: 'Equal', keyCode: 187 },
  Tab: { key: 'Tab', code: 'Tab', keyCode: 9 },
};
// DevTools' modifier bits.
export const kCtrl = 2;

export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.console = [];
    browser.on((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === 'Runtime.consoleAPICalled') {
        this.console.push(`${message.params.type}: ` +
          message.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
      } else if (message.method === 'Page.javascriptDialogOpening') {
        // The game's error box is the browser's alert: noted, and closed as a player would.
        this.console.push(`error box: ${message.params.message}`);
        this.send('Page.handleJavaScriptDialog', { accept: true }).catch(() => {});
      } else if (message.method === 'Runtime.exceptionThrown') {
        this.console.push('exception: ' + (message.params.exceptionDetails.exception?.description ??
          message.params.exceptionDetails.text));
      }
    });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  // Resolves when the page next finishes loading.
  nextLoad() {
    return new Promise((resolve) => {
      this.browser.on((m) => {
        if (m.sessionId === this.sessionId && m.method === 'Page.loadEventFired') resolve();
      });
    });
  }

  async goto(url) {
    const loaded = this.nextLoad();
    await this.send('Page.navigate', { url });
    await loaded;
  }

  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate',
      { expression, awaitPromise: true, returnByValue: true });
    if (exceptionDetails) {
      throw new Error(`in the page: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    }
    return result.value;
  }

  // Waits until the expression is true in the page; fails with `what` after the time.
  async waitFor(expression, what, seconds = 20) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      if (await this.evaluate(expression)) return;
      if (Date.now() > end) throw new Error(`${what} (waited ${seconds} s)`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  // A key pressed and released, as a person types it (with Ctrl held for modifiers kCtrl).
  async key(name, modifiers = 0) {
    const k = kKeys[name];
    if (!k) throw new Error(`no such key in the test: ${name}`);
    const event = { key: k.key, code: k.code, windowsVirtualKeyCode: k.keyCode, nativeVirtualKeyCode: k.keyCode,
      modifiers };
    const text = k.key.length === 1 && !modifiers ? k.key : undefined;
    await this.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', ...event, text });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
  }

  // A finger put on a point of the page, and later lifted.
  async touchDown(x, y) {
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
  }
  async touchUp() { await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }); }

  // The middle of the element the selector finds, in page coordinates.
  async centreOf(selector) {
    return this.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)})
      .getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
  }

  // A left click at a point of the page: the mouse moves there first, as a person's would.
  async clickAt(x, y) {
    await this.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
    for (const type of ['mousePressed', 'mouseReleased'])
      await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  }

  // A left click on the middle of a pixel of the picture.
  async click(x, y) {
    const at = await this.evaluate(`(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.left + (${x} + 0.5) * r.width / 500, y: r.top + (${y} + 0.5) * r.height / 550 }; })()`);
    await this.clickAt(at.x, at.y);
  }

  // The canvas's own pixels, 500 x 550 RGBA.
  async pixels() {
    const b64 = await this.evaluate(`(() => {
      const data = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 500, 550).data;
      let text = '';
      for (let i = 0; i < data.length; i += 0x8000)
        text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      return btoa(text); })()`);
    return new Picture(500, 550, Buffer.from(b64, 'base64'));
  }

  // The visible part of the page as PNG.
  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }
}

// An RGBA picture, and the few measures the tests use.
export class Picture {
  constructor(width, height, rgba) { this.width = width; this.height = height; this.rgba = rgba; }

  // A 24- or 32-bit uncompressed Windows bitmap.
  static fromBmp(bytes) {
    const offset = bytes.readUInt32LE(10);
    const width = bytes.readInt32LE(18);
    const rawHeight = bytes.readInt32LE(22);
    const bits = bytes.readUInt16LE(28);
    if (bytes.readUInt32LE(30) !== 0 || (bits !== 24 && bits !== 32))
      throw new Error('not a plain 24 or 32 bits a pixel bitmap');
    const height = Math.abs(rawHeight);
    const stride = Math.ceil((width * bits) / 32) * 4;
    const rgba = Buffer.alloc(width * height * 4);
    for (let y = 0; y < height; ++y) {
      const row = offset + (rawHeight > 0 ? height - 1 - y : y) * stride;
      for (let x = 0; x < width; ++x) {
        const p = row + x * (bits / 8);
        const q = (y * width + x) * 4;
        rgba[q] = bytes[p + 2];
        rgba[q + 1] = bytes[p + 1];
        rgba[q + 2] = bytes[p];
        rgba[q + 3] = 255;
      }
    }
    return new Picture(width, height, rgba);
  }

  at(x, y) {
    const q = (y * this.width + x) * 4;
    return [this.rgba[q], this.rgba[q + 1], this.rgba[q + 2]];
  }

  // Pixels of the rectangle that differ between two pictures, and the first of them.
  differences(other, x0 = 0, y0 = 0, w = this.width, h = this.height) {
    let count = 0;
    let first = null;
    for (let y = y0; y < y0 + h; ++y) {
      for (let x = x0; x < x0 + w; ++x) {
        const a = this.at(x, y);
        const b = other.at(x, y);
        if (a[0] !== b[0] || a[1] !== b[1] || a[2] !== b[2]) {
          if (!first) first = { x, y, this: a, other: b };
          ++count;
        }
      }
    }
    return { count, first };
  }

  // Pixels of the rectangle in the colour.
  count(rgb, x0, y0, w, h) {
    let n = 0;
    for (let y = y0; y < y0 + h; ++y) {
      for (let x = x0; x < x0 + w; ++x) {
        const a = this.at(x, y);
        if (a[0] === rgb[0] && a[1] === rgb[1] && a[2] === rgb[2]) ++n;
      }
    }
    return n;
  }
}
