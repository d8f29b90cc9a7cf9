// Firefox ESR (over WebDriver BiDi) and WebKitGTK (over WebKitWebDriver's classic WebDriver, in a virtual X
// display), from Debian's packages, with the same page operations as browser.mjs's Chromium pages.
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PageOperations } from './browser.mjs';

// Debian's node-ws (Debian 12's node has no WebSocket of its own).
const WebSocket = createRequire(import.meta.url)('/usr/share/nodejs/ws');

// WebDriver's key values for the keys the tests type.
const kKeys = {
  Space: '\uE00D', Escape: '\uE00C', PageUp: '\uE00E', PageDown: '\uE00F', ArrowLeft: '\uE012',
  ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', Tab: '\uE004', F5: '\uE035',
  S: 's', 1: '1', 2: '2', 0: '0', R: 'r', Equal: '=',
};
const kControl = '\uE009';
const kButtons = { left: 0, middle: 1, right: 2 };

// The key actions of a key pressed and released, with Ctrl held for modifiers 2 (browser.mjs's kCtrl).
function keyActions(name, modifiers) {
  const value = kKeys[name];
  if (!value) throw new Error(`no such key in the test: ${name}`);
  const ctrl = modifiers & 2 ? [kControl] : [];
  return [...ctrl.map((v) => ({ type: 'keyDown', value: v })), { type: 'keyDown', value }, { type: 'keyUp', value },
    ...ctrl.map((v) => ({ type: 'keyUp', value: v }))];
}

// The pointer actions of a click at a point of the viewport.
function clickActions(x, y, button) {
  const b = kButtons[button] ?? 0;
  return [{ type: 'pointerMove', x, y, origin: 'viewport', duration: 0 }, { type: 'pointerDown', button: b },
    { type: 'pointerUp', button: b }];
}

// A script that evaluates the expression in the page and hands back its value as JSON (undefined as null).
const asJson = (expression) => `Promise.resolve((${expression})).then((v) => JSON.stringify(v === undefined ? null : v))`;

const command = (name) => {
  try {
    return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
  } catch {
    throw new Error(`no ${name} on the PATH; scripts/install-deps.sh --browser installs it`);
  }
};

// Resolves to a TCP port free on 127.0.0.1.
function freePort() {
  return new Promise((resolve) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Ends a child process (killed after 5 s) and resolves when it has gone.
function end(child, signal = 'SIGTERM') {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  const gone = new Promise((resolve) => child.once('exit', resolve));
  child.kill(signal);
  const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
  return gone.finally(() => clearTimeout(timer));
}

// Starts PulseAudio with a null sink on a socket in the folder; resolves to { child, address } once it listens.
async function soundServer(folder) {
  const socket = join(folder, 'pulse-socket');
  const child = spawn(command('pulseaudio'), ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
    '--disable-shm', '-F', '/dev/null', `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`,
    '--load=module-null-sink'], { stdio: ['ignore', 'ignore', 'pipe'],
    env: { ...process.env, HOME: folder, XDG_RUNTIME_DIR: folder, XDG_CONFIG_HOME: folder } });
  let said = '';
  child.stderr.on('data', (data) => { said = (said + data).slice(-4000); });
  const end = Date.now() + 20000;
  while (!existsSync(socket)) {
    if (child.exitCode !== null) throw new Error(`pulseaudio ended (${child.exitCode}): ${said}`);
    if (Date.now() > end) throw new Error(`pulseaudio did not listen on ${socket}: ${said}`);
    await new Promise((r) => setTimeout(r, 50));
  }
  return { child, address: `unix:${socket}` };
}

// Firefox ESR, headless, with an empty profile of its own, spoken to over WebDriver BiDi.
export class Firefox {
  static async launch({ width = 700, height = 900 } = {}) {
    const profile = mkdtempSync(join(tmpdir(), 'orvex-firefox-'));
    // A quiet profile: no first-run pages, no updates, no reports.
    writeFileSync(join(profile, 'user.js'), [
      ['browser.shell.checkDefaultBrowser', false], ['browser.startup.homepage_override.mstone', '"ignore"'],
      ['datareporting.policy.dataSubmissionEnabled', false], ['toolkit.telemetry.reportingpolicy.firstRun', false],
      ['app.update.disabledForTesting', true], ['browser.aboutwelcome.enabled', false],
    ].map(([k, v]) => `user_pref("${k}", ${v});`).join('\n') + '\n');
    // A sound server of its own with a sink that plays into nothing: without one (a build machine has none)
    // Firefox keeps the sound output suspended for ever.
    const sound = await soundServer(profile);
    const child = spawn(command('firefox-esr'), ['--headless', '--no-remote', '--profile', profile,
      '--remote-debugging-port=0', 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'],
      env: { ...process.env, PULSE_SERVER: sound.address } });
    let said = '';
    const address = await new Promise((resolve, reject) => {
      child.stderr.on('data', (data) => {
        said = (said + data).slice(-4000);
        const found = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(said);
        if (found) resolve(found[1]);
      });
      child.once('exit', (code) => reject(new Error(`firefox ended (${code}) before listening: ${said}`)));
    });
    const socket = new WebSocket(`${address}/session`);
    await new Promise((resolve, reject) => { socket.once('open', resolve); socket.once('error', reject); });
    const browser = new Firefox(child, profile, socket, { width, height });
    browser.sound = sound.child;
    await browser.send('session.new', { capabilities: { alwaysMatch: { unhandledPromptBehavior: 'ignore' } } });
    await browser.send('session.subscribe', { events: ['log.entryAdded', 'browsingContext.userPromptOpened',
      'browsingContext.load'] });
    return browser;
  }

  constructor(child, profile, socket, size) {
    this.engine = 'firefox';
    this.child = child;
    this.profile = profile;
    this.socket = socket;
    this.size = size;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    socket.on('message', (data) => {
      const message = JSON.parse(data);
      if (message.id !== undefined && this.pending.has(message.id)) {
        const waiting = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.type === 'error') waiting.reject(new Error(`${waiting.method}: ${message.error} ${message.message}`));
        else waiting.resolve(message.result);
        return;
      }
      for (const listener of this.listeners) listener(message);
    });
    child.on('exit', (code) => {
      const gone = new Error(`firefox ended (${code})`);
      for (const { reject } of this.pending.values()) reject(gone);
      this.pending.clear();
    });
  }

  send(method, params = {}) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }

  on(listener) { this.listeners.push(listener); }

  async newPage() {
    const { context } = await this.send('browsingContext.create', { type: 'tab' });
    const page = new FirefoxPage(this, context);
    await page.setViewport(this.size.width, this.size.height);
    return page;
  }

  async closePage(page) { await this.send('browsingContext.close', { context: page.context }); }

  async close() {
    this.send('browser.close').catch(() => {});
    await end(this.child);
    await end(this.sound);
    this.socket.terminate();
    rmSync(this.profile, { recursive: true, force: true, maxRetries: 5 });
  }
}

class FirefoxPage extends PageOperations {
  constructor(browser, context) {
    super();
    this.browser = browser;
    this.context = context;
    browser.on((message) => {
      const p = message.params || {};
      if (message.method === 'log.entryAdded' && p.source?.context === context) {
        this.console.push(`${p.type === 'javascript' ? 'exception' : p.level}: ${p.text}`);
      } else if (message.method === 'browsingContext.userPromptOpened' && p.context === context) {
        // The game's error box is the browser's alert: noted, and closed as a player would.
        this.console.push(`error box: ${p.message}`);
        browser.send('browsingContext.handleUserPrompt', { context, accept: true }).catch(() => {});
      } else if (message.method === 'browsingContext.load' && p.context === context) {
        for (const resolve of this.loads.splice(0)) resolve();
      }
    });
    this.loads = [];
  }

  nextLoad() { return new Promise((resolve) => this.loads.push(resolve)); }

  // The tab brought to the front, over the others (which are then hidden).
  async bringToFront() { await this.browser.send('browsingContext.activate', { context: this.context }); }

  async goto(url) {
    await this.browser.send('browsingContext.navigate', { context: this.context, url, wait: 'complete' });
  }

  async evaluate(expression) {
    const answer = await this.browser.send('script.evaluate', { expression: asJson(expression),
      target: { context: this.context }, awaitPromise: true, resultOwnership: 'none' });
    if (answer.type === 'exception') {
      throw new Error(`in the page: ${answer.exceptionDetails.text}`);
    }
    return answer.result.type === 'string' ? JSON.parse(answer.result.value) : undefined;
  }

  async key(name, modifiers = 0) {
    await this.browser.send('input.performActions', { context: this.context,
      actions: [{ type: 'key', id: 'keyboard', actions: keyActions(name, modifiers) }] });
  }

  async clickAt(x, y, button = 'left') {
    await this.browser.send('input.performActions', { context: this.context, actions: [{ type: 'pointer',
      id: 'mouse', parameters: { pointerType: 'mouse' }, actions: clickActions(Math.floor(x), Math.floor(y), button) }] });
  }

  async screenshot() {
    const { data } = await this.browser.send('browsingContext.captureScreenshot', { context: this.context });
    return Buffer.from(data, 'base64');
  }

  async setViewport(width, height) {
    await this.browser.send('browsingContext.setViewport', { context: this.context, viewport: { width, height } });
  }
}

// WebKitGTK's MiniBrowser driven by WebKitWebDriver, in an Xvfb display of its own (it has no headless mode).
export class WebKit {
  static async launch({ width = 700, height = 900 } = {}) {
    const display = spawn(command('Xvfb'), ['-displayfd', '3', '-screen', '0', '1600x1400x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    const number = await new Promise((resolve, reject) => {
      let said = '';
      display.stdio[3].on('data', (data) => {
        said += data;
        if (said.includes('\n')) resolve(said.trim());
      });
      display.once('exit', (code) => reject(new Error(`Xvfb ended (${code}) before it started`)));
    });
    const port = await freePort();
    const driver = spawn(command('WebKitWebDriver'), [`--port=${port}`, '--host=127.0.0.1'],
      { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, DISPLAY: `:${number}` } });
    const browser = new WebKit(display, driver, `http://127.0.0.1:${port}`, { width, height });
    const end = Date.now() + 30000;
    for (;;) {
      try {
        await fetch(`${browser.address}/status`);
        break;
      } catch (error) {
        if (Date.now() > end) throw new Error(`WebKitWebDriver did not answer: ${error.message}`);
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    const minibrowser = execFileSync('sh', ['-c', 'ls /usr/lib/*/webkit2gtk-4.*/MiniBrowser | head -n 1'])
      .toString().trim();
    const { sessionId } = await browser.call('POST', '/session', { capabilities: { alwaysMatch: {
      unhandledPromptBehavior: 'accept and notify',
      'webkitgtk:browserOptions': { binary: minibrowser, args: ['--automation'] } } } });
    browser.session = `/session/${sessionId}`;
    browser.first = true;
    return browser;
  }

  constructor(display, driver, address, size) {
    this.engine = 'webkit';
    this.display = display;
    this.driver = driver;
    this.address = address;
    this.size = size;
    this.current = null;
  }

  // One WebDriver command; resolves to its value.
  async call(method, path, body = undefined) {
    const response = await fetch(`${this.address}${path}`, { method,
      headers: body ? { 'Content-Type': 'application/json' } : {}, body: body ? JSON.stringify(body) : undefined });
    const answer = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${answer.value?.error} ${answer.value?.message}`);
    return answer.value;
  }

  // A command of the session in the page's window.
  async inWindow(page, method, path, body) {
    if (this.current !== page.handle) {
      await this.call('POST', `${this.session}/window`, { handle: page.handle });
      this.current = page.handle;
    }
    return this.call(method, `${this.session}${path}`, body);
  }

  async newPage() {
    let handle;
    if (this.first) {
      this.first = false;
      handle = await this.call('GET', `${this.session}/window`);
    } else {
      ({ handle } = await this.call('POST', `${this.session}/window/new`, { type: 'window' }));
    }
    const page = new WebKitPage(this, handle);
    await page.setViewport(this.size.width, this.size.height);
    return page;
  }

  // Closes the page's window; the session goes on in one of those left, where new windows are opened from.
  async closePage(page) {
    const left = await this.inWindow(page, 'DELETE', '/window');
    this.current = null;
    if (left.length > 0) {
      await this.call('POST', `${this.session}/window`, { handle: left[0] });
      this.current = left[0];
    }
  }

  async close() {
    if (this.session) await this.call('DELETE', this.session).catch(() => {});
    await end(this.driver);
    await end(this.display);
  }
}

class WebKitPage extends PageOperations {
  constructor(browser, handle) {
    super();
    this.browser = browser;
    this.handle = handle;
  }

  call(method, path, body) { return this.browser.inWindow(this, method, path, body); }

  async goto(url) { await this.call('POST', '/url', { url }); }

  // Resolves when a new document has loaded (the old one marked, the new one without the mark).
  async nextLoad() {
    await this.evaluate('window.orvexOldDocument = true');
    const end = Date.now() + 60000;
    for (;;) {
      try {
        if (await this.evaluate(`window.orvexOldDocument === undefined && document.readyState === 'complete'`)) return;
      } catch { /* between two documents */ }
      if (Date.now() > end) throw new Error('no new document loaded');
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  async evaluate(expression) {
    const said = await this.call('POST', '/execute/async', { args: [], script: `const done = arguments[0];
      ${asJson(expression)}.then((v) => done({ value: v }), (e) => done({ error: String(e && e.stack || e) }));` });
    if (said.error !== undefined) throw new Error(`in the page: ${said.error}`);
    return said.value === undefined ? undefined : JSON.parse(said.value);
  }

  async perform(actions) {
    await this.call('POST', '/actions', { actions });
    await this.call('DELETE', '/actions');
  }

  async key(name, modifiers = 0) {
    await this.perform([{ type: 'key', id: 'keyboard', actions: keyActions(name, modifiers) }]);
  }

  async clickAt(x, y, button = 'left') {
    await this.perform([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
      actions: clickActions(Math.floor(x), Math.floor(y), button) }]);
  }

  async screenshot() { return Buffer.from(await this.call('GET', '/screenshot'), 'base64'); }

  // The window sized so that its inside is width x height CSS px.
  async setViewport(width, height) {
    const [w, h, ow, oh] = await this.evaluate('[innerWidth, innerHeight, outerWidth, outerHeight]');
    if (w === width && h === height) return;
    await this.call('POST', '/window/rect', { width: width + (ow - w), height: height + (oh - h) });
    await this.waitFor(`innerWidth === ${width} && innerHeight === ${height}`,
      `the window's inside did not become ${width} x ${height}`, 10);
  }
}
