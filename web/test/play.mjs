// Plays the game's page in headless Chromium with real key, mouse and touch events and has the screen checker
// judge the canvas: the title screen, pad included, as the off-screen game and the desktop build show it with
// the same seed, the keys kept from scrolling and the browser's own keys left to it, the sound and level
// switches and a free fall to the verdict played from scripts, the speed keys, Esc and the way back in; a phone
// played with taps only; the site compressed, installable and offline; the plain sentences of a broken site.
// The same tests run in each engine named (all three by default); what only Chromium's DevTools can do (touch,
// density, network, installability) runs in Chromium alone.
//   ORVEX_SCREEN=orvex_screen node play.mjs SITE DESKTOP_TITLE.bmp SHOTS_DIR [chromium] [firefox] [webkit]
import { appendFileSync, cpSync, mkdtempSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, symlinkSync,
  writeFileSync } from 'node:fs';
import { brotliCompressSync, constants as zlibConstants, gzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { Browser, Screen, kCtrl, serveSite } from './browser.mjs';
import { Firefox, WebKit } from './webdriver.mjs';

const kEngines = { chromium: Browser, firefox: Firefox, webkit: WebKit };
const [siteArg, referenceArg, shotsArg, ...engineArgs] = process.argv.slice(2);
const engines = engineArgs.length > 0 ? engineArgs : Object.keys(kEngines);
if (!siteArg || !referenceArg || !shotsArg || !process.env.ORVEX_SCREEN || engines.some((e) => !kEngines[e])) {
  console.error('usage: ORVEX_SCREEN=orvex_screen node play.mjs SITE DESKTOP_TITLE.bmp SHOTS_DIR ' +
    '[chromium] [firefox] [webkit]');
  process.exit(2);
}
const site = resolve(siteArg);
const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
// The engine under test, its folder of pictures and its screen checker.
let engine = engines[0];
let shots;
let screen;
const scripts = 'tests/screen/scripts';
const title = `${scripts}/title.replay`;
// The title screen: the off-screen game's with the title script's seed, and the desktop build's first frame.
const kTitle = [`picture=${title}`, `picture=${resolve(referenceArg)}`];
// What a first visit may transfer at most, everything the page needs with the server's compression.
const kFirstVisitBytes = 600000;
// The title's texts and picture cleared, as a game in flight shows it.
const kTitleCleared = ['no-ink:title_line1_beside_ship', 'no-ink:title_line2_beside_ship',
  'no-ink:title_picture_left', 'no-ink:title_picture_right'];

let passed = 0;
let failed = 0;
const started = Date.now();
function ok(what) {
  ++passed;
  console.log(`ok: ${engine}: ${what} (at ${Date.now() - started} ms)`);
}
function fail(what) {
  ++failed;
  throw new Error(what);
}
function check(condition, what, detail = '') {
  if (condition) ok(what);
  else fail(`${what}${detail ? `: ${detail}` : ''}`);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The promise, or a failure saying `what` after the time.
async function within(promise, seconds, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} (waited ${seconds} s)`)), seconds * 1000);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}
// Waits until the checks hold on the page's canvas and counts it a pass; a failure says what was seen.
async function see(page, checks, what, seconds = 30) {
  try {
    await screen.see(page, checks, what, seconds);
  } catch (error) {
    fail(error.message);
  }
  ok(what);
}
// Plays a script of tests/screen/scripts on the page and counts it a pass.
async function play(page, name, what, options = {}) {
  try {
    await screen.play(page, `${scripts}/${name}`, options);
  } catch (error) {
    fail(error.message);
  }
  ok(what);
}

const seed = (await new Screen(resolve(process.env.ORVEX_SCREEN), root, join(resolve(shotsArg), 'seed'))
  .words('seed', title))[0];
// A region's middle, where a click or tap on it goes.
const pointOf = async (region) => (await screen.words('point', region)).map(Number);

// The page's address with the seed of the title script: the pads drawn as the desktop draws them with it.
const seeded = (url) => `${url}?seed=${seed}`;

async function loadGame(page, url) {
  await page.goto(seeded(url));
  await page.waitFor(`document.body.dataset.state !== 'loading'`, 'the page did not start the game', 60);
  const state = await page.evaluate('document.body.dataset.state');
  if (state !== 'running') fail(`the game did not start: ${state}; ${page.console.join(' | ')}`);
}

// The responses a page received: for each requestId its address, status, encoding and bytes on the wire.
function watchNetwork(browser, page) {
  const requests = new Map();
  browser.on((m) => {
    if (m.sessionId !== page.sessionId) return;
    if (m.method === 'Network.responseReceived') {
      const headers = Object.fromEntries(Object.entries(m.params.response.headers)
        .map(([k, v]) => [k.toLowerCase(), v]));
      requests.set(m.params.requestId, { url: m.params.response.url, status: m.params.response.status,
        encoding: headers['content-encoding'] || '', fromWorker: m.params.response.fromServiceWorker, bytes: 0 });
    } else if (m.method === 'Network.loadingFinished' && requests.has(m.params.requestId)) {
      Object.assign(requests.get(m.params.requestId), { bytes: m.params.encodedDataLength, finished: true });
    }
  });
  return requests;
}

// Taps the middle of the element, holding the finger down for the time.
async function tap(page, selector, holdMs = 80) {
  const at = await page.centreOf(selector);
  await page.touchDown(at.x, at.y);
  await sleep(holdMs);
  await page.touchUp();
}

// Whether each element lies wholly inside the window.
async function inView(page, selectors) {
  return page.evaluate(`${JSON.stringify(selectors)}.every((s) => {
    const r = document.querySelector(s).getBoundingClientRect();
    return r.width > 0 && r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth; })`);
}

// A phone held upright and then on its side, touch only: the buttons for the thumbs, and a game played to a
// verdict with taps (the sound switched on with a tap on its box; its cue file taken away, so that the
// verdict's error box shows the caption and the file's name).
async function playOnPhone(browser, url) {
  const phone = await browser.newPage();
  await phone.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await phone.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 3,
    mobile: true, screenOrientation: { type: 'portraitPrimary', angle: 0 } });
  await loadGame(phone, url);
  const buttons = ['#steer [data-key=ArrowLeft]', '#steer [data-key=ArrowRight]', '#act [data-key=Space]',
    '#act [data-key=ArrowUp]'];
  check(await inView(phone, ['#canvas', ...buttons]), 'on an upright phone the picture and the four buttons are in view');
  const smallest = await phone.evaluate(`Math.min(...${JSON.stringify(buttons)}.map((s) => {
    const r = document.querySelector(s).getBoundingClientRect(); return Math.min(r.width, r.height); }))`);
  check(smallest >= 64, `the buttons are sized for thumbs (the smallest side ${smallest} CSS px)`);
  await see(phone, kTitle, 'on the phone the title screen is the desktop\'s');

  // A tap on the sound box is a click there: the sound word changes.
  const [boxX, boxY] = await pointOf('sound_box_inside');
  const box = await phone.pictureAt(boxX, boxY);
  await phone.touchDown(box.x, box.y);
  await phone.touchUp();
  await see(phone, [`differs:sound_word=${title}`], 'on the phone a tap on the sound box switches the sound');
  await phone.evaluate(`FS.unlink('/usr/share/games/orvex/rudo02.wav'), true`);
  await phone.evaluate(`window.thrustKeys = 0; window.addEventListener('keydown',
    (e) => { if (e.keyCode === 38) ++window.thrustKeys; }), true`);

  await tap(phone, '#act [data-key=Space]');
  await see(phone, kTitleCleared, 'a tap on Start starts the game');
  await tap(phone, '#steer [data-key=ArrowLeft]');
  await see(phone, ['ink:sky_left_of_column'], 'a tap on Left makes the ship drift left', 10);
  await see(phone, ['no-ink:sky_to_row100'], 'the ship falls below row 100 after Start');
  // Held, the thruster fires again at every repeat, as a held Up key does: the ship slows and climbs.
  const at = await phone.centreOf('#act [data-key=ArrowUp]');
  await phone.touchDown(at.x, at.y);
  await see(phone, ['ink:sky_to_row80'], 'holding Thrust makes the ship climb back above row 80', 10);
  await phone.touchUp();
  const presses = await phone.evaluate('window.thrustKeys');
  check(presses > 3, `holding Thrust makes the ship climb: ${presses} key presses reached the program`);
  await see(phone, ['yellow:result_line'], 'a game on the phone, played with taps only, ends in a verdict', 90);
  const boxes = () => phone.console.filter((l) => l.startsWith('error box:'));
  const deadline = Date.now() + 10000;
  while (boxes().length === 0 && Date.now() < deadline) await sleep(50);
  const shown = boxes()[0] || '';
  check(shown.startsWith('error box: Rudo\n'), 'the error box is captioned "Rudo"', JSON.stringify(shown));
  check(shown.includes(' /usr/share/games/orvex/rudo02.wav') && !shown.includes('//rudo02'),
    'the error box names the cue file as the desktop names it', JSON.stringify(shown));
  writeFileSync(join(shots, 'phone.png'), await phone.screenshot());

  // On its side the buttons go to the left and right of the picture.
  await phone.send('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 3,
    mobile: true, screenOrientation: { type: 'landscapePrimary', angle: 90 } });
  await phone.waitFor(`(() => { const c = document.getElementById('canvas').getBoundingClientRect();
    return document.getElementById('steer').getBoundingClientRect().right <= c.left &&
      document.getElementById('act').getBoundingClientRect().left >= c.right; })()`,
  'on a phone on its side the buttons are not beside the picture', 10);
  check(await inView(phone, ['#canvas', ...buttons]), 'on a phone on its side the buttons lie left and right of ' +
    'the picture, all in view');
  writeFileSync(join(shots, 'phone-landscape.png'), await phone.screenshot());
  await browser.closePage(phone);
}

// The browser's own keys reach the browser: F5 and Ctrl+R reload, Ctrl+= zooms (Ctrl+0 undoes it), Tab
// moves the focus off the canvas; the game keys are still the game's. Keys sent over WebDriver (Firefox,
// WebKit) are the page's events only, on which those browsers never act, so there only Tab is tried.
async function browserKeys(browser, url) {
  const page = await browser.newPage();
  await loadGame(page, url);
  if (browser.engine === 'chromium') {
    for (const [name, modifiers, label] of [['F5', 0, 'F5'], ['R', kCtrl, 'Ctrl+R']]) {
      await page.evaluate(`window.beforeReload = true`);
      const loaded = page.nextLoad();
      await page.key(name, modifiers);
      await within(loaded, 15, `${label} did not reload the page`);
      check(await page.evaluate(`window.beforeReload === undefined`), `${label} reloads the page`);
      await page.waitFor(`document.body.dataset.state === 'running'`, `after ${label} the game did not start`, 60);
    }
    const ratio = await page.evaluate('devicePixelRatio');
    await page.key('Equal', kCtrl);
    await page.waitFor(`devicePixelRatio > ${ratio}`, 'Ctrl+= did not zoom the page', 10);
    ok('Ctrl+= zooms the page');
    await page.key('0', kCtrl);
    await page.waitFor(`devicePixelRatio === ${ratio}`, 'Ctrl+0 did not undo the zoom', 10);
  }
  await page.evaluate(`document.getElementById('canvas').focus(), true`);
  await page.key('Tab');
  await page.waitFor(`document.activeElement && document.activeElement.id !== 'canvas' &&
    document.activeElement !== document.body`, 'Tab did not move the focus off the canvas', 10);
  ok('Tab moves the focus from the canvas to the next part of the page');
  await browser.closePage(page);
}

// After a first visit the site loads and plays with its server gone.
async function offline(browser) {
  const own = await serveSite(site);
  const page = await browser.newPage();
  await loadGame(page, own.url);
  await page.waitFor(`navigator.serviceWorker.controller !== null`, 'no service worker took the page', 30);
  await page.waitFor(`caches.keys().then((k) => Promise.all(k.map((n) => caches.open(n)
    .then((c) => c.match('rudo.wasm'))))).then((m) => m.some(Boolean))`, 'the site was not kept for offline', 30);
  await own.close();
  check(await fetch(own.url).then(() => false, () => true), 'the site\'s server is gone');
  await page.goto(seeded(own.url));
  await page.waitFor(`document.body.dataset.state !== 'loading'`, 'offline, the page did not start the game', 60);
  check(await page.evaluate('document.body.dataset.state') === 'running', 'offline, the game starts again',
    page.console.join(' | '));
  await see(page, kTitle, 'offline, the title screen is the desktop\'s');
  await page.key('Space');
  await see(page, kTitleCleared, 'offline, Space starts the game');
  ok('offline, after the first visit, the site loads and the game plays');
  await browser.closePage(page);
}

// A stand-in gamepad with the standard mapping (buttons: 0 south, 4 and 5 the shoulders, 8 back, 9 start,
// 12 to 15 the d-pad up, down, left, right), plugged into the page through the Gamepad API as a browser would
// report it: navigator.getGamepads() lists it and "gamepadconnected" says it came.
const kPad = { back: 8, start: 9, left: 14, leftShoulder: 4, rightShoulder: 5 };
const kPlugPad = `(() => {
  const pad = { id: 'Orvex stand-in pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
    timestamp: performance.now(), axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  window.testPad = pad;
  // How often the program has read the pads: a change is seen once it has read them again.
  pad.reads = 0;
  Object.defineProperty(navigator, 'getGamepads',
    { configurable: true, value: () => { ++pad.reads; return [pad.connected ? pad : null, null, null, null]; } });
  const event = new Event('gamepadconnected');
  event.gamepad = pad;
  window.dispatchEvent(event);
  return true; })()`;
const padButton = (button, down) => `(() => { const pad = window.testPad;
  pad.buttons[${button}] = { pressed: ${down}, touched: ${down}, value: ${down ? 1 : 0} };
  pad.timestamp = performance.now(); pad.changedAt = pad.reads; return true; })()`;
const kPadRead = 'window.testPad.reads > window.testPad.changedAt + 1';
const kUnplugPad = `(() => { const pad = window.testPad; pad.connected = false; pad.timestamp = performance.now();
  const event = new Event('gamepaddisconnected'); event.gamepad = pad; window.dispatchEvent(event);
  return true; })()`;

// Plays with the stand-in pad as with the desktop's: Back switches the sound, the shoulders the thrust level,
// Start starts the game, the d-pad drifts; the pad unplugged in flight, the game plays on by the keyboard.
async function gamepad(browser, url) {
  const page = await browser.newPage();
  await loadGame(page, url);
  if (!await page.evaluate(`typeof navigator.getGamepads === 'function'`)) {
    ok('this engine has no Gamepad API: no gamepad test');
    await browser.closePage(page);
    return;
  }
  await see(page, kTitle, 'before the gamepad, the title screen is the desktop\'s');
  await page.evaluate(`document.getElementById('canvas').focus(), true`);
  await page.evaluate(kPlugPad);
  // A button pressed and let go, each seen by the program before the next.
  const tap = async (button) => {
    for (const down of [true, false]) {
      await page.evaluate(padButton(button, down));
      await page.waitFor(kPadRead, 'the program did not read the gamepad', 10);
    }
  };
  // A button held until the game shows what it does, then let go.
  const press = async (button, checks, what, seconds = 30) => {
    await page.evaluate(padButton(button, true));
    await see(page, checks, what, seconds);
    await page.evaluate(padButton(button, false));
    await page.waitFor(kPadRead, 'the program did not read the gamepad', 10);
  };
  // The program opens a pad a while after it came; until then a press is not seen. The right shoulder, which
  // only chooses level 2, is tapped until the mark moves there: from then on the pad is open.
  const level2 = ['no-yellow:mark_level1_cell', 'yellow:mark_level2_cell'];
  const until = Date.now() + 30000;
  for (;;) {
    await tap(kPad.rightShoulder);
    const { holds, said } = await screen.run(['check', await page.shoot(join(shots, 'pad.png')), ...level2]);
    if (holds) break;
    if (Date.now() > until) fail(`the gamepad's right shoulder did not choose thrust level 2: ${said}`);
  }
  ok('the gamepad\'s right shoulder chooses thrust level 2');
  await press(kPad.back, [`differs:sound_word=${title}`], 'the gamepad\'s Back switches the sound');
  await press(kPad.leftShoulder, ['yellow:mark_level1_cell', 'no-yellow:mark_level2_cell'],
    'the gamepad\'s left shoulder chooses thrust level 1');
  await press(kPad.back, [`same:sound_word=${title}`], 'the gamepad\'s Back switches the sound back');
  await see(page, kTitle, 'with the sound and level back, the title screen is the desktop\'s');
  await press(kPad.start, kTitleCleared, 'the gamepad\'s Start starts the game');
  await press(kPad.left, ['ink:sky_left_of_column'], 'the gamepad\'s d-pad left makes the ship drift left', 10);
  await page.evaluate(kUnplugPad);
  await see(page, ['yellow:result_line'], 'the gamepad unplugged in flight, the game goes on to its verdict', 90);
  await page.key('PageUp');
  await see(page, [`differs:speed_number=${title}`], 'after the gamepad left, the keyboard still plays');
  check(await page.evaluate(`document.body.dataset.state === 'running'`), 'the page still runs the game');
  await browser.closePage(page);
}

// Build B of the site: build A's files with another version string, and a mark at the end of its program's
// JavaScript (which sets window.orvexBuildMark), of its .wasm (a custom section) and of its data, so that the
// page shows which build each came from; the compressed twins made anew. Resolves to B's version.
const kMark = 'orvex-build-B';
function buildB(a, b) {
  cpSync(a, b, { recursive: true });
  const versionA = /data-version="([^"]+)"/.exec(readFileSync(join(a, 'index.html'), 'utf8'))[1];
  const versionB = `b${versionA}`;
  for (const file of ['index.html', 'sw.js']) {
    writeFileSync(join(b, file), readFileSync(join(b, file), 'utf8').replaceAll(versionA, versionB));
  }
  appendFileSync(join(b, 'rudo.js'), `\nwindow.orvexBuildMark = '${kMark}';\n`);
  const name = Buffer.from(kMark);
  appendFileSync(join(b, 'rudo.wasm'), Buffer.concat([Buffer.from([0, name.length + 2, name.length]), name,
    Buffer.from([0])]));
  appendFileSync(join(b, 'rudo.data'), name);
  for (const file of ['index.html', 'sw.js', 'rudo.js', 'rudo.wasm', 'rudo.data']) {
    const bytes = readFileSync(join(b, file));
    writeFileSync(join(b, `${file}.gz`), gzipSync(bytes));
    writeFileSync(join(b, `${file}.br`), brotliCompressSync(bytes,
      { params: { [zlibConstants.BROTLI_PARAM_QUALITY]: 5 } }));
  }
  return { versionA, versionB };
}

// What the page's service worker says it keeps: a build's version, or null when no worker controls the page.
const kWorkerVersion = `new Promise((resolve) => { const worker = navigator.serviceWorker.controller;
  if (!worker) { resolve(null); return; } const channel = new MessageChannel();
  channel.port1.onmessage = (event) => resolve(event.data); worker.postMessage('version', [channel.port2]); })`;

// The page's service workers, for a failure to say: the one in control, and the registration's active,
// waiting and installing ones with their states, and the caches.
const kWorkers = `navigator.serviceWorker.getRegistration().then(async (r) => JSON.stringify({
  controller: await ${kWorkerVersion}, active: r && r.active && r.active.state, waiting: r && r.waiting &&
  r.waiting.state, installing: r && r.installing && r.installing.state, caches: await caches.keys() }))`;

// Serve build A and play it, then serve build B at the same address. With the tab left open, the server asked
// for a new build as the page does when it comes back into view: the open tab keeps playing A and says once
// that a new version is ready. Reloaded (at once, or after the open tab saw B): B runs whole (the page, the
// program, its .wasm and data; the old build's cache removed; no notice); offline, a reload runs B again.
// Each with a server that sends only validators (Last-Modified, as nginx and Apache do by default), and with
// one that lets the HTTP cache keep each file an hour without asking (Cache-Control: max-age=3600): the service
// worker must fetch its files past that cache.
async function updates(browser) {
  const work = mkdtempSync(join(tmpdir(), 'orvex-update-'));
  const servers = [];
  const cases = [
    { server: 'validators only', cacheControl: '', openTab: true },
    { server: 'validators only', cacheControl: '', openTab: false },
    { server: 'max-age=3600', cacheControl: 'max-age=3600', openTab: true },
    { server: 'max-age=3600', cacheControl: 'max-age=3600', openTab: false },
  ];
  try {
    const b = join(work, 'B');
    const { versionA, versionB } = buildB(site, b);
    for (const c of cases) {
      const kind = `${c.server}, ${c.openTab ? 'seen by the open tab' : 'reloaded at once'}`;
      const live = join(work, `live-${cases.indexOf(c)}`);
      symlinkSync(site, live);
      const own = await serveSite(live, { cacheControl: c.cacheControl });
      servers.push(own);
      const page = await browser.newPage();
      await page.send('Network.enable');
      const network = watchNetwork(browser, page);
      await loadGame(page, own.url);
      await page.waitFor(`${kWorkerVersion}.then((v) => v === '${versionA}')`, `${kind}: build A was not kept`, 30);
      await page.key('Space');
      await see(page, kTitleCleared, `${kind}: build A plays`);
      const status = `document.getElementById('status').textContent`;
      check(!/new version/.test(await page.evaluate(status)), `${kind}: build A says no new version is ready`);

      rmSync(live);
      symlinkSync(b, live);
      if (c.openTab) {
        await page.evaluate(`navigator.serviceWorker.getRegistration().then((r) => r.update()).then(() => true)`);
        await page.waitFor(`/new version of the game is ready/.test(${status})`,
          `${kind}: the open tab did not say that a new version is ready`, 30);
        ok(`${kind}: the open tab says that a new version is ready: "${await page.evaluate(status)}"`);
        check(await page.evaluate(`document.body.dataset.version === '${versionA}' &&
          window.orvexBuildMark === undefined && document.body.dataset.state === 'running'`),
        `${kind}: the open tab goes on with build A`);
      }

      // Each load: the page, the program, its .wasm and its data are all B's, and only B's cache is left.
      const allB = async (what) => {
        await page.waitFor(`document.body.dataset.state !== 'loading'`, `${what}: the page did not start`, 60);
        check(await page.evaluate(`document.body.dataset.version === '${versionB}' &&
          document.body.dataset.state === 'running' && window.orvexBuildMark === '${kMark}'`),
        `${what}: the page and its program are build B's`, await page.evaluate(
          `[document.body.dataset.version, document.body.dataset.state, window.orvexBuildMark,
          document.getElementById("status").textContent].join(" ")`));
        for (const file of ['rudo.wasm', 'rudo.data']) {
          const got = [...network.entries()].filter(([, r]) => r.url.includes(`/${file}?`)).pop();
          const { body, base64Encoded } = await page.send('Network.getResponseBody', { requestId: got[0] });
          const bytes = Buffer.from(body, base64Encoded ? 'base64' : 'utf8');
          check(bytes.subarray(bytes.length - 64).includes(Buffer.from(kMark)), `${what}: ${file} is build B's`,
            `${got[1].url}, ${bytes.length} bytes`);
        }
        try {
          await page.waitFor(`${kWorkerVersion}.then((v) => v === '${versionB}')`, 'not yet', 30);
        } catch {
          fail(`${what}: build B's service worker did not take the page: ${await page.evaluate(kWorkers)}`);
        }
        await page.waitFor(`caches.keys().then((k) => k.filter((n) => n.startsWith('orvex-')).join() ===
          'orvex-${versionB}')`, `${what}: the old build's cache is still there`, 30);
        ok(`${what}: the old build's cache is removed`);
        await see(page, kTitle, `${what}: build B's title screen is the desktop's`);
        check(!/new version/.test(await page.evaluate(status)), `${what}: the page says no new version is ready`);
      };
      network.clear();
      await page.goto(seeded(own.url));
      await allB(`${kind}, reloaded`);
      await own.close();
      network.clear();
      await page.goto(seeded(own.url));
      await allB(`${kind}, offline`);
      await browser.closePage(page);
    }
  } finally {
    await Promise.all(servers.map((s) => s.close()));
    rmSync(work, { recursive: true, force: true });
  }
}

// A site with a file missing, and the page opened as a file: each says in a plain sentence what is wrong.
async function brokenSites(browser) {
  const broken = mkdtempSync(join(tmpdir(), 'orvex-broken-'));
  const cases = [
    { what: 'without its program', remove: 'rudo.wasm', says: /did not send rudo\.wasm \(HTTP 404\)/ },
    { what: 'without its font', remove: 'fonts/LiberationSansNarrow-Regular.ttf',
      says: /did not send the font LiberationSansNarrow-Regular\.ttf \(HTTP 404\)/ },
    { what: 'opened as a file', remove: null, says: /must come from a web server/ },
  ];
  try {
    for (const c of cases) {
      const folder = join(broken, String(cases.indexOf(c)));
      cpSync(site, folder, { recursive: true });
      let url;
      let own = null;
      if (c.remove) {
        for (const suffix of ['', '.gz', '.br']) rmSync(join(folder, c.remove + suffix), { force: true });
        own = await serveSite(folder);
        url = own.url;
      } else {
        url = pathToFileURL(join(folder, 'index.html')).href;
      }
      const page = await browser.newPage();
      await page.goto(url);
      await page.waitFor(`document.body.dataset.state === 'failed'`, `the page ${c.what} did not say it failed`, 30);
      const said = await page.evaluate(`document.getElementById('status').textContent`);
      check(c.says.test(said) && !/Aborted|RuntimeError|Script error/.test(said),
        `the page ${c.what} says so plainly: "${said}"`);
      await browser.closePage(page);
      if (own) await own.close();
    }
  } finally {
    rmSync(broken, { recursive: true, force: true });
  }
}

// The tests of one engine.
async function testEngine(browser, server) {
  const chromium = browser.engine === 'chromium';
  const page = await browser.newPage();
  const network = chromium ? watchNetwork(browser, page) : null;
  if (chromium) await page.send('Network.enable');
  await loadGame(page, server.url);

  // The title screen, pad included, as the off-screen game and the desktop build draw it with the same seed,
  // with every check of the title script.
  await play(page, 'title.replay', 'the title screen equals the off-screen game\'s and the desktop build\'s ' +
    'picture pixel for pixel, the landing pad included', { extra: { 'rest-1.png': kTitle } });
  writeFileSync(join(shots, 'title.png'), await page.screenshot());
  check(await page.evaluate('document.body.dataset.scale') === '1',
    'at one device pixel per page pixel the scale is 1');
  check(await page.evaluate(`getComputedStyle(document.getElementById('steer')).display === 'none'`),
    'with a mouse the page shows no touch buttons');

  // The program's folder holds the game's pictures and sounds byte for byte (the build packs the sounds for the
  // download, and the page unpacks them before the program starts).
  const inPage = await page.evaluate(`JSON.stringify(FS.readdir('/usr/share/games/orvex')
    .filter((n) => !n.startsWith('.')).sort().map((n) => { const b = FS.readFile('/usr/share/games/orvex/' + n); let h = 2166136261;
      for (const x of b) h = Math.imul(h ^ x, 16777619) >>> 0; return n + ' ' + b.length + ' ' + h; }))`);
  const own = readdirSync(join(root, 'assets')).sort().map((n) => {
    const b = readFileSync(join(root, 'assets', n));
    let h = 2166136261;
    for (const x of b) h = Math.imul(h ^ x, 16777619) >>> 0;
    return `${n} ${b.length} ${h}`;
  });
  check(inPage === JSON.stringify(own), 'the program\'s folder holds the game\'s pictures and sounds byte for byte',
    `${inPage} against ${JSON.stringify(own)}`);

  if (chromium) await chromiumOnly(browser, page, network);

  await commonPlay(browser, page, server);
  await fitsInView(page);
  if (chromium) await chromiumDensity(browser, server);
  await browserKeys(browser, server.url);
  await gamepad(browser, server.url);
  if (chromium) {
    await playOnPhone(browser, server.url);
    await offline(browser);
    await updates(browser);
    await brokenSites(browser);
  }
  // WebKitWebDriver passes on no console messages: the errors are read in Chromium and Firefox.
  if (browser.engine !== 'webkit') {
    const errors = page.console.filter((line) => /^(error|assert):|^exception:|^error box:|abort/i.test(line));
    check(errors.length === 0, 'the game, the verdict\'s sound cue included, showed no error', errors.join(' | '));
  }
}

// What Chromium's DevTools alone can see: the bytes on the wire, what the site lacks, installability.
async function chromiumOnly(browser, page, network) {
  // The big files come compressed through the site's server, which names the encoding.
  const files = [...network.values()];
  for (const name of ['rudo.wasm', 'rudo.data', 'rudo.js']) {
    const r = files.find((f) => new URL(f.url).pathname.endsWith('/' + name));
    const size = statSync(join(site, name)).size;
    check(r && ['br', 'gzip'].includes(r.encoding) && r.bytes < size * 0.6,
      `${name} comes compressed: ${r && r.encoding}, ${r && r.bytes} bytes on the wire for ${size}`);
  }
  const missing = files.filter((f) => f.status >= 400).map((f) => `${f.status} ${f.url}`);
  check(missing.length === 0 && files.some((f) => new URL(f.url).pathname.endsWith('/icons/orvex-48.png') && f.status === 200),
    'the page loads its icon and asks for nothing the site lacks', missing.join(', '));
  await page.waitFor(`navigator.serviceWorker.ready.then(() => true)`, 'no service worker became ready', 30);
  const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0, 'Chromium finds the site installable (manifest, icons, service worker)',
    JSON.stringify(installabilityErrors));
  // The first visit, everything the page received from the server up to a running game and its installability
  // (the manifest's icons), transfers at most kFirstVisitBytes with the server's compression.
  const received = () => [...network.values()].filter((f) => !f.fromWorker);
  const deadline = Date.now() + 30000;
  while (!received().every((f) => f.finished) && Date.now() < deadline) await sleep(50);
  // Chromium fetches the large icon for the page, but not always in the page's own session: then its size counts.
  const icon = 'icons/orvex-256.png';
  const iconSeen = received().some((f) => new URL(f.url).pathname.endsWith('/' + icon) && f.bytes > 0);
  const transferred = received().reduce((sum, f) => sum + f.bytes, 0) +
    (iconSeen ? 0 : statSync(join(site, icon)).size);
  check(transferred > 0 && transferred <= kFirstVisitBytes,
    `a first visit transfers ${transferred} bytes on the wire (at most ${kFirstVisitBytes})`,
    received().map((f) => `${new URL(f.url).pathname} ${f.bytes}`).join(', '));
}

// In every engine: the keys kept from scrolling, the sound started by the first key, the switches, a free fall
// to its verdict, and Esc with the way back in.
async function commonPlay(browser, page, server) {
  // The page is taller than the window, yet the game's keys do not scroll it. Keys sent over WebDriver never
  // scroll a page (the browser does not act on them), so that is seen in Chromium only.
  const scrolls = browser.engine === 'chromium';
  if (scrolls) {
    check(await page.evaluate('document.documentElement.scrollHeight > window.innerHeight'),
      'the page is taller than the window, so it could scroll');
  }
  // Browsers start sound only on a user gesture (headless Chromium lets it run at once; Firefox and WebKit hold
  // it themselves): held back as a browser would hold it, the sound output must start with the first key.
  const audio = 'Module.SDL2 && Module.SDL2.audioContext';
  const held = await page.evaluate(`!(${audio}) ? 'no audio' : ${audio}.state === 'suspended' ? 'suspended'
    : ${audio}.suspend().then(() => ${audio}.state)`);
  check(held === 'suspended', 'the sound output can be held until a user gesture', held);
  // Down is no key of the game's (Up would fire the thruster even on the title screen).
  const scrolled = await page.evaluate('window.scrollY');
  await page.key('ArrowDown');
  await sleep(300);
  if (scrolls) check(await page.evaluate('window.scrollY') === scrolled, 'the Down arrow does not scroll the page');
  await page.waitFor(`${audio}.state === 'running'`, 'the sound output did not start with the first key', 10);
  ok('the sound output starts with the first key');

  // S switches the sound word on and a click on the sound box switches it back; a click on the level 2 box
  // moves the mark there and one on the level 1 box brings it back: each back to the title screen.
  await play(page, 'web-switches.replay', 'S and a click on the sound box switch the sound word and back, clicks ' +
    'on the level boxes move the mark to level 2 and back, each back to the title screen', { extra: {
    'rest-2.png': [`differs:sound_word=${title}`], 'rest-3.png': [`picture=${title}`],
    'rest-4.png': [`differs:status_line=${title}`], 'rest-5.png': [`picture=${title}`] } });

  // Space starts a flight with the sound on (the verdict plays its cue): the title texts and picture are
  // painted black, the ship falls to the ground and is lost, Page Up in flight leaves the speed at 60, and
  // Page Up after the verdict changes the speed number.
  await play(page, 'web-free-fall.replay', 'the free fall ends in the verdict the off-screen game shows, the ' +
    'speed left at 60 by Page Up in flight and changed by Page Up after it', { extra: {
    'rest-3.png': [`same:speed_number=${title}`], 'rest-4.png': [`differs:speed_number=${title}`] } });
  writeFileSync(join(shots, 'verdict.png'), await page.screenshot());
  if (scrolls) check(await page.evaluate('window.scrollY') === scrolled, 'Space and Page Up do not scroll the page');

  // Esc ends the game; the page says so (in view in a 800 x 600 window) and offers a new start, which brings
  // the title screen back.
  await page.setViewport(800, 600);
  await page.key('Escape');
  await page.waitFor(`document.body.dataset.state === 'ended'`, 'Esc did not end the game', 10);
  check(await page.evaluate(`!document.getElementById('ended').hidden &&
    document.getElementById('ended').textContent.includes('The game has ended.')`),
  'after Esc the page says the game has ended');
  check(await inView(page, ['#ended p', '#again']), 'in a 800 x 600 window the notice and "Play again" are in view');
  await page.setViewport(640, 700);
  const button = await page.evaluate(`(() => { const b = document.getElementById('again');
    b.scrollIntoView({ block: 'center' }); const r = b.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
  const reloaded = page.nextLoad();
  await page.clickAt(button.x, button.y);
  await within(reloaded, 30, '"Play again" did not load the page again');
  await page.waitFor(`document.body.dataset.state === 'running'`, '"Play again" did not start the game again', 60);
  await see(page, kTitle, '"Play again" starts the game anew on the desktop\'s title screen');
}

// The whole picture in view in a low window (844 x 390 CSS px: a laptop with its toolbars, a window beside
// another), scaled down to the room there is, and clicks still landing on the boxes; back in a window tall
// enough, the scale is a whole 1 again.
async function fitsInView(page) {
  await page.setViewport(844, 390);
  await page.waitFor(`(() => { const r = document.getElementById('canvas').getBoundingClientRect();
    return r.top >= 0 && r.bottom <= innerHeight && r.right <= innerWidth; })()`,
  'in a window 844 x 390 the picture is not wholly in view', 10);
  ok(`in a window 844 x 390 the whole picture is in view (scale ${await page.evaluate('document.body.dataset.scale')})`);
  const [levelX, levelY] = await pointOf('level2_box_inside');
  await page.click(levelX, levelY);
  await see(page, ['no-yellow:mark_level1_cell', 'yellow:mark_level2_cell'],
    'in the scaled-down picture a click on the level 2 box lands on it');
  const [oneX, oneY] = await pointOf('level1_box_inside');
  await page.click(oneX, oneY);
  await see(page, kTitle, 'in the scaled-down picture a click on the level 1 box brings the title screen back');
  await page.setViewport(640, 700);
  await page.waitFor(`document.body.dataset.scale === '1'`, 'back in a 640 x 700 window the scale is not 1', 10);
  ok('back in a 640 x 700 window the scale is a whole 1');
}

// Density 2 and full screen, which Chromium's DevTools emulate.
async function chromiumDensity(browser, server) {
  // On a screen of density 2 the picture is scaled by 2: 1000 x 1100 device pixels.
  const dense = await browser.newPage();
  await dense.send('Emulation.setDeviceMetricsOverride',
    { width: 1200, height: 1300, deviceScaleFactor: 2, mobile: false });
  await loadGame(dense, server.url);
  const size = await dense.evaluate(`(() => { const r = document.getElementById('canvas').getBoundingClientRect();
    return [document.body.dataset.scale, r.width * devicePixelRatio, r.height * devicePixelRatio]; })()`);
  check(size[0] === '2' && size[1] === 1000 && size[2] === 1100, 'at density 2 the picture is scaled by a whole 2',
    JSON.stringify(size));
  const [levelX, levelY] = await pointOf('level2_box_inside');
  await dense.click(levelX, levelY);
  await see(dense, ['no-yellow:mark_level1_cell', 'yellow:mark_level2_cell'],
    'at density 2 a click on the level 2 box lands on it: the mark moves to level 2');
  check(await dense.evaluate(`(() => { const k = document.getElementById('keys').getBoundingClientRect();
    const c = document.getElementById('canvas').getBoundingClientRect();
    return k.width > 0 && k.left >= c.right && k.top < c.bottom && k.right <= innerWidth; })()`),
  'in a wide window the keys are listed beside the picture');
  const full = await dense.centreOf('#fullscreen');
  await dense.clickAt(full.x, full.y);
  await dense.waitFor(`document.fullscreenElement && document.fullscreenElement.id === 'stage'`,
    'the full screen button did not put the game in full screen', 10);
  await dense.evaluate(`document.fullscreenElement ? document.exitFullscreen().then(() => true) : true`);
  ok('the full screen button puts the picture and its buttons in full screen');
  await browser.closePage(dense);
}

const server = await serveSite(site);
let failedEngines = 0;
for (engine of engines) {
  shots = join(resolve(shotsArg), engine);
  mkdirSync(shots, { recursive: true });
  screen = new Screen(resolve(process.env.ORVEX_SCREEN), root, join(shots, 'pictures'));
  const before = failed;
  const beganAt = Date.now();
  let browser = null;
  try {
    browser = await kEngines[engine].launch({ width: 640, height: 700 });
    await testEngine(browser, server);
  } catch (error) {
    if (failed === before) ++failed;
    console.log(`FAIL: ${engine}: ${error.message}`);
  } finally {
    if (browser) await browser.close();
  }
  if (failed > before) ++failedEngines;
  console.log(`${engine}: ${failed > before ? 'failed' : 'passed'} in ${Math.round((Date.now() - beganAt) / 1000)} s`);
}
server.close();
console.log(`web: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
