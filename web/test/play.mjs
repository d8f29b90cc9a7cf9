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

// The page's touch buttons, each of its own, as the layout file of `orvex_screen layout` names them: the
// device's screen (its CSS px, as the test made it: a page wider than that would be zoomed out to fit), the
// picture and every button (by its id or its key), in CSS px.
const layoutOn = (width, height) => `(() => { const box = (r) => [r.left, r.top, r.width, r.height].join(' ');
  return ['viewport ${width} ${height}',
    \`picture \${box(document.getElementById('canvas').getBoundingClientRect())}\`,
    ...[...document.querySelectorAll('.touch button')].map((b) =>
      \`button \${b.id || b.dataset.key} \${box(b.getBoundingClientRect())}\`)].join('\\n') + '\\n'; })()`;
// Waits until the checker finds the page's layout good: every button at least 44 CSS px, in view, on no other
// and off the picture.
async function layoutHolds(page, width, height, what) {
  const file = join(shots, 'layout.txt');
  const end = Date.now() + 10000;
  for (;;) {
    writeFileSync(file, await page.evaluate(layoutOn(width, height)));
    const { holds, said } = await screen.run(['layout', file]);
    if (holds) break;
    if (Date.now() > end) fail(`${what}: ${said} (the layout: ${readFileSync(file, 'utf8').replace(/\n/g, '; ')})`);
    await sleep(50);
  }
  ok(what);
}
// The button a script's key is tapped on, found by what it is for (not by the key it sends).
const kButtonOfKey = { PageUp: '#page-up', PageDown: '#page-down', S: '#sound-switch', 1: '#level-switch',
  2: '#level-switch' };
// What the sound and level buttons say, as "sound LEVEL".
const kSwitchesSay = `['sound-switch', 'level-switch'].map((id) => document.getElementById(id).dataset.state)
  .join(' ')`;

// Every control by touch, on a phone 360 x 640 and a tablet 768 x 1024 (touch only, as Chromium emulates them),
// each upright and on its side: the buttons laid out for fingers, off the picture; on the phone the speed,
// sound and level buttons played by taps from a script, each tap the picture its key gives, the sound and
// level buttons saying the game's state after a tap and after the key on a keyboard.
async function touchControls(browser, url) {
  const devices = [
    { name: 'a phone 360 x 640', width: 360, height: 640, scale: 3 },
    { name: 'a tablet 768 x 1024', width: 768, height: 1024, scale: 2 },
  ];
  for (const device of devices) {
    const page = await browser.newPage();
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    const upright = { width: device.width, height: device.height, deviceScaleFactor: device.scale, mobile: true,
      screenOrientation: { type: 'portraitPrimary', angle: 0 } };
    await page.send('Emulation.setDeviceMetricsOverride', upright);
    await loadGame(page, url);
    await layoutHolds(page, device.width, device.height, `on ${device.name} upright the buttons are for fingers, apart, in view and off the ` +
      'picture');
    writeFileSync(join(shots, `touch-${device.width}-upright.png`), await page.screenshot());
    await see(page, kTitle, `on ${device.name} the title screen is the desktop's`);
    check(await page.evaluate(kSwitchesSay) === 'off 1', `on ${device.name} the buttons say the sounds are off ` +
      'and level 1 is chosen', await page.evaluate(kSwitchesSay));
    if (device === devices[0]) {
      // Each key of the script a tap on its button; the level button is tapped once it says the other level.
      const tapKey = async (key) => {
        if (key === '1' || key === '2') {
          await page.waitFor(`document.getElementById('level-switch').dataset.state === '${key === '1' ? 2 : 1}'`,
            `the level button does not say level ${key === '1' ? 2 : 1}`, 10);
        }
        await tap(page, kButtonOfKey[key]);
      };
      await play(page, 'web-touch-switches.replay', 'on the phone a tap on Page Up, Page Down, the sound button ' +
        '(twice) and the level button (to 2 and back) each gives the picture its key gives', { key: tapKey, extra: {
        'rest-3.png': [`picture=${title}`], 'rest-4.png': [`differs:sound_word=${title}`],
        'rest-5.png': [`picture=${title}`], 'rest-7.png': [`picture=${title}`] } });
      for (const [key, says, checks] of [['S', 'on 1', [`differs:sound_word=${title}`]],
        ['2', 'on 2', ['yellow:mark_level2_cell']], ['S', 'off 2', [`same:sound_word=${title}`]],
        ['1', 'off 1', kTitle]]) {
        await page.key(key);
        await see(page, checks, `on the phone the key ${key} switches the game`);
        await page.waitFor(`${kSwitchesSay} === '${says}'`, `after the key ${key} the buttons do not say ` +
          `"${says}": "${await page.evaluate(kSwitchesSay)}"`, 10);
        ok(`after the key ${key} the sound and level buttons say "${says}"`);
      }
    }
    await page.send('Emulation.setDeviceMetricsOverride', { ...upright, width: device.height,
      height: device.width, screenOrientation: { type: 'landscapePrimary', angle: 90 } });
    await layoutHolds(page, device.height, device.width, `on ${device.name} on its side the buttons are for fingers, apart, in view and off ` +
      'the picture');
    writeFileSync(join(shots, `touch-${device.width}.png`), await page.screenshot());
    await browser.closePage(page);
  }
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

// The page's wake lock requests and releases, recorded in window.wakeLog: the request of navigator.wakeLock
// replaced (on its prototype: an engine may hand out a new object at each navigator.wakeLock) by one that hands
// out a stand-in lock (the engine's own may refuse a headless page, or never answer), whose release is recorded.
const kWatchWakeLock = `(() => { window.wakeLog = [];
  Object.defineProperty(Object.getPrototypeOf(navigator.wakeLock), 'request', { configurable: true, value: (type) => {
    wakeLog.push('request ' + type);
    const lock = new EventTarget();
    Object.assign(lock, { type, released: false, release: () => {
      if (!lock.released) { lock.released = true; wakeLog.push('release'); lock.dispatchEvent(new Event('release')); }
      return Promise.resolve(); } });
    return Promise.resolve(lock); } });
  return true; })()`;
const wakeLogIs = (page, log, what) => page.waitFor(`window.wakeLog.join() === ${JSON.stringify(log.join())}`,
  `${what}: the wake lock's requests and releases are not ${JSON.stringify(log)}`, 30)
  .then(() => ok(what), async (error) => fail(`${error.message}: ${await page.evaluate('window.wakeLog.join()')}`));

// The screen kept awake while a game is undecided: asked for when a game starts, let go at the verdict, when
// the tab is hidden (another tab opened over it, in Chromium and Firefox) and taken again when it is back in view,
// and let go when the game ends. Where the engine has no wake lock, the game plays to its verdict all the same.
async function wakeLock(browser, url) {
  const page = await browser.newPage();
  await loadGame(page, url);
  if (!await page.evaluate(`'wakeLock' in navigator`)) {
    ok('this engine has no Screen Wake Lock API: the page plays without it (as every test here shows)');
    await browser.closePage(page);
    return;
  }
  await page.evaluate(kWatchWakeLock);
  await see(page, kTitle, 'with the wake lock watched, the title screen is the desktop\'s');
  // A tab opened over it hides it; WebKitWebDriver opens a window beside it, which hides nothing. The page acts
  // on the change as the tab's visibility changes, before the test sees the new visibility.
  const hides = browser.engine !== 'webkit';
  const hideAndShow = async (hidden) => {
    const other = await browser.newPage();
    await page.waitFor(`document.visibilityState === 'hidden'`, 'the tab behind another is not hidden', 10);
    await hidden();
    await page.bringToFront();
    await page.waitFor(`document.visibilityState === 'visible'`, 'the tab brought back is not visible', 10);
    await browser.closePage(other);
  };
  if (hides) {
    await hideAndShow(async () => {});
    check(await page.evaluate(`window.wakeLog.join() === ''`), 'on the title screen, hidden and back in view, ' +
      'the page asks for no wake lock', await page.evaluate('window.wakeLog.join()'));
  }
  await page.key('Space');
  await see(page, kTitleCleared, 'with the wake lock watched, Space starts the game');
  await wakeLogIs(page, ['request screen'], 'a game started asks for the screen wake lock');
  if (hides) {
    await hideAndShow(() => wakeLogIs(page, ['request screen', 'release'], 'the tab hidden, the wake lock is let go'));
    await wakeLogIs(page, ['request screen', 'release', 'request screen'],
      'the tab back in view with the game undecided, the wake lock is asked for again');
  }
  await see(page, ['yellow:result_line'], 'with the wake lock watched, the game ends in a verdict', 90);
  const played = await page.evaluate('window.wakeLog');
  await wakeLogIs(page, [...played.slice(0, played.lastIndexOf('request screen') + 1), 'release'],
    'at the verdict the wake lock is let go');
  const decided = await page.evaluate('window.wakeLog');
  await page.key('Space');
  await wakeLogIs(page, [...decided, 'request screen'], 'the next game asks for the wake lock again');
  await page.key('Escape');
  await page.waitFor(`document.body.dataset.state === 'ended'`, 'Esc did not end the game', 10);
  await wakeLogIs(page, [...decided, 'request screen', 'release'], 'the game ended by Esc lets the wake lock go');
  await browser.closePage(page);

  // Without the API (as in an engine that lacks it) a game plays to its verdict, the page still running.
  const without = await browser.newPage();
  await loadGame(without, url);
  await without.evaluate(`Object.defineProperty(Navigator.prototype, 'wakeLock', { configurable: true,
    get: () => undefined }), true`);
  await without.key('Space');
  await see(without, kTitleCleared, 'without a wake lock API, Space starts the game');
  await see(without, ['yellow:result_line'], 'without a wake lock API, the game ends in a verdict', 90);
  check(await without.evaluate(`document.body.dataset.state === 'running'`), 'without a wake lock API, the page ' +
    'still runs the game');
  // WebKitWebDriver passes on no console messages: the errors are read in Chromium and Firefox.
  if (browser.engine !== 'webkit') {
    const errors = without.console.filter((line) => /^(error|assert):|^exception:/i.test(line));
    check(errors.length === 0, 'without a wake lock API, the page showed no error', errors.join(' | '));
  }
  await browser.closePage(without);
}

// Half a build kept: after a first visit the worker's copy loses the data file (as storage the browser cleared in
// part would), the server is gone, and a reload says in a plain sentence that the data did not arrive.
async function halfKept(browser) {
  const own = await serveSite(site);
  const page = await browser.newPage();
  await loadGame(page, own.url);
  const kept = `caches.keys().then((k) => Promise.all(k.map((n) => caches.open(n)
    .then((c) => c.match('rudo.data'))))).then((m) => m.some(Boolean))`;
  await page.waitFor(kept, 'the site was not kept for offline', 30);
  await page.evaluate(`caches.keys().then((k) => Promise.all(k.map((n) => caches.open(n)
    .then((c) => c.keys().then((r) => Promise.all(r.filter((q) => new URL(q.url).pathname.endsWith('/rudo.data'))
      .map((q) => c.delete(q)))))))).then(() => true)`);
  check(!await page.evaluate(kept), 'the kept copy has lost its data file');
  await own.close();
  await page.goto(seeded(own.url));
  await page.waitFor(`document.body.dataset.state !== 'loading'`, 'with half the build kept, the page stayed loading',
    60);
  const said = await page.evaluate(`document.body.dataset.state + ': ' + document.getElementById('status').textContent`);
  check(/^failed: .*rudo\.data did not arrive/.test(said) && !/Aborted|RuntimeError|Script error/.test(said),
    `with half the build kept and no server, the page says so plainly: "${said}"`);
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

// What the page's service worker says it keeps: a build's version, or null when no worker controls the page,
// or 'no answer' when the worker in control (one being replaced) has not answered in 5 s, so that a wait for
// a version asks again rather than waiting for ever.
const kWorkerVersion = `new Promise((resolve) => { const worker = navigator.serviceWorker.controller;
  if (!worker) { resolve(null); return; } const channel = new MessageChannel();
  setTimeout(() => resolve('no answer'), 5000);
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

// A site with a file missing or cut short, and the page opened as a file: each says in a plain sentence what is
// wrong.
async function brokenSites(browser) {
  const broken = mkdtempSync(join(tmpdir(), 'orvex-broken-'));
  const cases = [
    { what: 'without its program', remove: 'rudo.wasm', says: /did not send rudo\.wasm \(HTTP 404\)/ },
    { what: 'with its program cut short', cut: 'rudo.wasm',
      says: /rudo\.wasm arrived incomplete \(\d+ of \d+ bytes\).*build it again/ },
    { what: 'without its data', remove: 'rudo.data', says: /did not send rudo\.data/ },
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
      if (c.cut) {
        // Half the file, as a copy or an upload cut short leaves it, and no compressed twin.
        const file = join(folder, c.cut);
        writeFileSync(file, readFileSync(file).subarray(0, Math.floor(statSync(file).size / 2)));
        for (const suffix of ['.gz', '.br']) rmSync(file + suffix, { force: true });
      }
      if (c.remove || c.cut) {
        if (c.remove) for (const suffix of ['', '.gz', '.br']) rmSync(join(folder, c.remove + suffix), { force: true });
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
  await wakeLock(browser, server.url);
  await keptGames(browser);
  if (chromium) {
    await playOnPhone(browser, server.url);
    await touchControls(browser, server.url);
    await offline(browser);
    await updates(browser);
    await brokenSites(browser);
    await halfKept(browser);
  }
  // WebKitWebDriver passes on no console messages: the errors are read in Chromium and Firefox.
  if (browser.engine !== 'webkit') {
    const errors = page.console.filter((line) => /^(error|assert):|^exception:|^error box:|abort/i.test(line));
    check(errors.length === 0, 'the game, the verdict\'s sound cue included, showed no error', errors.join(' | '));
  }
}

// The player's kept games in the page's own storage, on a server of their own (an origin with nothing kept):
// a loss and then a landing played by keys are kept and the landing is in the table beside the picture; a
// reload keeps them; the storage cleared by the user (its database deleted from a page of the site without the
// game) starts anew, without an error.
async function keptGames(browser) {
  const own = await serveSite(site);
  const folder = '/home/web_user/.local/share/orvex';
  const loss = `${scripts}/records-loss.replay`;
  const url = `${own.url}?seed=${(await screen.words('seed', loss))[0]}`;
  const records = (what) => `document.getElementById('records').${what}`;
  // The kept games in the page's database, by the outcome their header names: "1,2" a loss and a landing.
  const stored = `new Promise((done) => { const open = indexedDB.open(${JSON.stringify(folder)});
    open.onerror = () => done('no database');
    open.onupgradeneeded = () => { open.transaction.abort(); done('no database'); };
    open.onsuccess = () => { const db = open.result; const out = [];
      const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => { const c = cursor.result;
        if (!c) { db.close(); return done(out.sort().join()); }
        if (String(c.key).endsWith('.replay')) out.push(/# outcome (\\d)/.exec(new TextDecoder().decode(c.value.contents))?.[1]);
        c.continue(); }; }; })`;
  const page = await browser.newPage();
  const start = async () => {
    await page.goto(url);
    await page.waitFor(`document.body.dataset.state !== 'loading'`, 'the page did not start the game', 60);
    check(await page.evaluate(`document.body.dataset.state === 'running'`), 'the page with the kept games starts',
      page.console.join(' | '));
  };
  try {
    await page.setViewport(1280, 700);
    await start();
    await page.waitFor(`${records('textContent')}.includes('none yet')`, 'the page shows no best landings table', 20);
    check(await page.evaluate(`${records('dataset.kept')} === '0' && ${records('textContent')}
      .split('none yet').length === 3`), 'at first nothing is kept and the table has no landing of either level');
    const beside = await page.evaluate(`(() => { const t = document.getElementById('records').getBoundingClientRect();
      const c = document.getElementById('canvas').getBoundingClientRect();
      return [t.width > 0 && t.left >= c.right && t.top < c.bottom && t.right <= innerWidth,
        JSON.stringify([t, c, innerWidth])]; })()`);
    check(beside[0], 'in a wide window the best landings are shown beside the picture', beside[1]);
    await play(page, 'records-loss.replay', 'a free fall is lost, and the next game slowed to 99 ms a tick');
    await page.waitFor(`${records('dataset.kept')} === '1'`, 'the lost game was not kept', 20);
    await page.waitFor(`${stored}.then((s) => s === '1')`, 'the lost game was not saved in the page\'s storage', 20);
    check(await page.evaluate(`${records('textContent')}.split('none yet').length === 3`),
      'the lost game is kept and saved in the page\'s storage, and is not in the table');
    // Onto the pad below, the thruster fired by the clock every tick from the eighth, as a player would.
    await page.evaluate(`(() => { const send = (type, keyCode, key) => { const e = new KeyboardEvent(type,
      { key, code: key === ' ' ? 'Space' : key, bubbles: true, cancelable: true });
      for (const name of ['keyCode', 'which']) Object.defineProperty(e, name, { get: () => keyCode });
      window.dispatchEvent(e); };
      const press = (keyCode, key) => { send('keydown', keyCode, key); send('keyup', keyCode, key); };
      press(32, ' '); const start = performance.now(); let i = 8;
      const next = () => { if (i >= 330) return; press(38, 'ArrowUp'); ++i;
        setTimeout(next, Math.max(0, start + i * 99 + 50 - performance.now())); };
      setTimeout(next, start + i * 99 + 50 - performance.now()); return true; })()`);
    await see(page, ['no-yellow:result_line'], 'Space starts the next game');
    await see(page, ['yellow:result_line'], 'the flight to the pad ends in a verdict', 60);
    await page.waitFor(`${stored}.then((s) => s === '1,2')`, 'the landing was not kept and saved', 20);
    const touchdown = await page.evaluate(`(() => { for (const name of FS.readdir(${JSON.stringify(folder)})) {
      if (!name.endsWith('.replay')) continue;
      const text = FS.readFile(${JSON.stringify(folder)} + '/' + name, { encoding: 'utf8' });
      if (/^# outcome 2$/m.test(text)) return Number(/^# touchdown (.*)$/m.exec(text)[1]).toFixed(2); } })()`);
    const landingRow = `[...document.querySelectorAll('#records tr')].some((r) =>
      r.cells.length === 5 && r.cells[0].textContent === '1.' && r.cells[1].textContent === '${touchdown}')`;
    await page.waitFor(landingRow, `the table does not list the landing at ${touchdown}`, 20);
    check(await page.evaluate(`${records('dataset.kept')} === '2' && ${records('textContent')}
      .split('none yet').length === 2`), `the landing is kept beside the loss and listed first of level 1 at ${touchdown}`);
    await start();
    await page.waitFor(`${records('dataset.kept')} === '2'`, 'after a reload the kept games are gone', 20);
    check(await page.evaluate(landingRow), 'after a reload both games are kept and the table lists the landing');
    // The user clears the site's storage: its database deleted while no page of the game holds it.
    await page.goto(`${own.url}licences/`);
    const deleted = await page.evaluate(`new Promise((done) => {
      const q = indexedDB.deleteDatabase(${JSON.stringify(folder)});
      q.onsuccess = () => done('deleted'); q.onerror = () => done('not deleted: ' + q.error); })`);
    check(deleted === 'deleted', 'the page\'s storage is cleared', deleted);
    check(await page.evaluate(`indexedDB.databases ? indexedDB.databases().then((d) => !d.some((b) =>
      b.name === ${JSON.stringify(folder)})) : true`), 'the kept games\' database is gone');
    await start();
    await page.waitFor(`${records('textContent')}.includes('none yet')`, 'after the storage was cleared no table', 20);
    check(await page.evaluate(`${records('dataset.kept')} === '0' && ${records('textContent')}
      .split('none yet').length === 3 && document.body.dataset.state === 'running'`),
    'with the storage cleared the game starts anew with nothing kept');
    await see(page, ['ink:title_line1_beside_ship', 'ink:title_line2_beside_ship'],
      'with the storage cleared the game shows its title screen');
    if (browser.engine !== 'webkit') {
      const errors = page.console.filter((line) => /^(error|assert|warn(ing)?):|^exception:|abort/i.test(line));
      check(errors.length === 0, 'the kept games gave no error or warning on the console', errors.join(' | '));
    }
  } finally {
    await browser.closePage(page);
    await own.close();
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
