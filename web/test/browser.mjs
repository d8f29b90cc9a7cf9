// Headless Chromium driven through its DevTools protocol on a pipe, a static server on 127.0.0.1 for the
// site, the few page operations the browser tests need (keys, clicks, taps, canvas pictures, screenshots), and
// the screen checker that judges the pictures and the player of a recorded game's script on the page.
import { spawn, execFile, execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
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
// the precompressed files; resolves to { url, close }. With plain, it sends only the files as they are; with
// cacheControl, that Cache-Control header ('' none) instead of no-cache.
export function serveSite(folder, { plain = false, cacheControl = undefined } = {}) {
  const script = join(dirname(fileURLToPath(import.meta.url)), '..', 'serve.py');
  const child = spawn('/usr/bin/python3', [script, '--port', '0', ...(plain ? ['--plain'] : []),
    ...(cacheControl !== undefined ? [`--cache-control=${cacheControl}`] : []), folder],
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
    browser.engine = 'chromium';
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
    // In front, as a tab a person plays in is: a tab behind others gets its timers run seldom.
    await page.send('Page.bringToFront');
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    return page;
  }

  async closePage(page) { await this.send('Target.closeTarget', { targetId: page.targetId }); }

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
  ArrowLeft: { key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 37 },
  ArrowRight: { key: 'ArrowRight', code: 'ArrowRight', keyCode: 39 },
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

// What a page of every engine does alike, over the evaluate, clickAt and goto of its own.
export class PageOperations {
  constructor() { this.console = []; }

  // Waits until the expression is true in the page; fails with `what` after the time.
  async waitFor(expression, what, seconds = 20) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      if (await this.evaluate(expression)) return;
      if (Date.now() > end) throw new Error(`${what} (waited ${seconds} s)`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  // The middle of the element the selector finds, in page coordinates.
  async centreOf(selector) {
    return this.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)})
      .getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
  }

  // A point (x, y) of the drawing area, the middle of that pixel, in page coordinates.
  async pictureAt(x, y) {
    return this.evaluate(`(() => { const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.left + (${x} + 0.5) * r.width / 500, y: r.top + (${y} + 0.5) * r.height / 550 }; })()`);
  }

  // A click on a point of the drawing area.
  async click(x, y, button = 'left') {
    const at = await this.pictureAt(x, y);
    await this.clickAt(at.x, at.y, button);
  }

  // The canvas's own pixels, the 500 x 550 drawing area, written into a PNG file.
  async shoot(file) {
    const url = await this.evaluate(`document.getElementById('canvas').toDataURL('image/png')`);
    writeFileSync(file, Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
    return file;
  }
}

export class Page extends PageOperations {
  constructor(browser, targetId, sessionId) {
    super();
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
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

  // The tab brought to the front, over the others (which are then hidden).
  async bringToFront() { await this.send('Page.bringToFront'); }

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

  // The window's inside set to width x height CSS px (density 1, no touch).
  async setViewport(width, height) {
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
  }

  // A finger put on a point of the page, and later lifted.
  async touchDown(x, y) {
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
  }
  async touchUp() { await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }); }

  // A click at a point of the page (button left, right or middle): the mouse moves there first, as a person's
  // would.
  async clickAt(x, y, button = 'left') {
    await this.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
    for (const type of ['mousePressed', 'mouseReleased'])
      await this.send('Input.dispatchMouseEvent', { type, x, y, button, clickCount: 1 });
  }

  // The visible part of the page as PNG.
  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The browser's key for each key name of the recorded games' scripts.
const kScriptKeys = { Space: 'Space', Up: 'ArrowUp', Left: 'ArrowLeft', Right: 'ArrowRight', PageUp: 'PageUp',
  PageDown: 'PageDown', S: 'S', 1: '1', 2: '2', Esc: 'Escape' };

// The screen checker (orvex_screen, built with the desktop game) run in the repository's root, where the
// scripts and references the checks name are found; its pictures go into a folder of their own, emptied first.
export class Screen {
  constructor(program, root, work) {
    this.program = program;
    this.root = root;
    this.work = work;
    this.shots = 0;
    rmSync(work, { recursive: true, force: true });
    mkdirSync(work, { recursive: true });
  }

  // Runs the checker; resolves to what it said when it exits 0 (all hold) or 1 (some do not), rejects else.
  run(args) {
    return new Promise((resolve, reject) => {
      execFile(this.program, args, { cwd: this.root }, (error, stdout, stderr) => {
        const code = error ? error.code : 0;
        if (code === 0 || code === 1) resolve({ holds: code === 0, said: stdout.trim().replace(/\n/g, '; ') });
        else reject(new Error(`orvex_screen ${args.join(' ')}: ${stderr.trim() || error.message}`));
      });
    });
  }

  // The words of a command that says one thing (a region's middle, a script's seed).
  async words(...args) {
    const { holds, said } = await this.run(args);
    if (!holds) throw new Error(`orvex_screen ${args.join(' ')} said nothing`);
    return said.split(/\s+/);
  }

  // Reads the page's canvas until every check holds; fails saying `what`, what the checker saw last and the
  // picture it saw (kept in the folder) after the time.
  async see(page, checks, what, seconds = 30) {
    const end = Date.now() + seconds * 1000;
    const file = join(this.work, `shot-${++this.shots}.png`);
    for (;;) {
      await page.shoot(file);
      const { holds, said } = await this.run(['check', file, ...checks]);
      if (holds) return file;
      if (Date.now() > end) throw new Error(`${what} (waited ${seconds} s; ${said}; the page's picture: ${file})`);
      await sleep(50);
    }
  }

  // Plays a recorded game's script on the page as `orvex_screen plan` lays it out: its keys and clicks sent,
  // a flight paced from the moment its key was sent, and at every rest point the page's picture waited for
  // until it is the off-screen game's, with the script's screen checks. `extra` adds checks to the rest
  // pictures by their file (rest-N.png, N counting the pictures that differ from the one before). `key`, when
  // given, sends each of the script's keys (by its name there) in place of the page's own keys.
  async play(page, script, { extra = {}, seconds = 60, key = null } = {}) {
    const dir = mkdtempSync(join(this.work, 'plan-'));
    const { holds, said } = await this.run(['plan', script, dir]);
    if (!holds) throw new Error(`orvex_screen plan ${script}: ${said}`);
    const steps = readFileSync(join(dir, 'plan'), 'utf8').split('\n').filter(Boolean);
    let sent = Date.now();
    let flight = sent;
    let wait = { rest: null, checks: [], after: 'the start' };
    // A run of rest points and checks with nothing sent between them is waited for at once.
    const flush = async () => {
      const checks = [...(wait.rest ? [`picture=${join(dir, wait.rest)}`, ...(extra[wait.rest] || [])] : []),
        ...wait.checks];
      if (checks.length > 0) await this.see(page, checks, `${script}: after ${wait.after}`, seconds);
      wait = { rest: null, checks: [], after: wait.after };
    };
    for (const step of steps) {
      const [word, ...args] = step.split(' ');
      if (word === 'rest') {
        if (wait.rest !== args[0] && (wait.rest || wait.checks.length > 0)) await flush();
        wait.rest = args[0];
        continue;
      }
      if (word === 'check') {
        wait.checks.push(step.slice('check '.length));
        continue;
      }
      await flush();
      wait.after = `"${step}"`;
      if (word === 'key') {
        sent = Date.now();
        if (key) await key(args[0]);
        else await page.key(kScriptKeys[args[0]] ?? args[0]);
      } else if (word === 'click') {
        sent = Date.now();
        await page.click(Number(args[0]), Number(args[1]), args[2]);
      } else if (word === 'flight') {
        flight = sent;
      } else if (word === 'pace') {
        // The page runs a flight's ticks by its own clock: nothing on the screen says when they have run.
        await sleep(flight + Number(args[0]) - Date.now());
      } else {
        throw new Error(`${script}: a step this player does not know: ${step}`);
      }
    }
    await flush();
    return dir;
  }
}
