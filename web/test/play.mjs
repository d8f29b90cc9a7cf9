// Plays the game's page in headless Chromium with real key, mouse and touch events and reads the canvas back:
// the title screen pixel for pixel against the desktop build's picture, the keys kept from scrolling and the
// browser's own keys left to it, the sound and level switches, a free fall to the verdict, the speed keys, Esc
// and the way back in; a phone played with taps only; the site compressed, installable and offline; the
// plain sentences of a broken site.
//   node play.mjs SITE DESKTOP_TITLE.bmp SHOTS_DIR
import { cpSync, mkdtempSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { Browser, Picture, kCtrl, serveSite } from './browser.mjs';

const [siteArg, referenceArg, shotsArg] = process.argv.slice(2);
if (!siteArg || !referenceArg || !shotsArg) {
  console.error('usage: node play.mjs SITE DESKTOP_TITLE.bmp SHOTS_DIR');
  process.exit(2);
}
const site = resolve(siteArg);
const shots = resolve(shotsArg);
mkdirSync(shots, { recursive: true });
const desktop = Picture.fromBmp(readFileSync(referenceArg));
const kYellow = [255, 255, 0];
const kBlack = [0, 0, 0];

let passed = 0;
let failed = 0;
const started = Date.now();
function ok(what) {
  ++passed;
  console.log(`ok: ${what} (at ${Date.now() - started} ms)`);
}
function fail(what) {
  ++failed;
  throw new Error(what);
}
function check(condition, what, detail = '') {
  if (condition) ok(what);
  else fail(`${what}${detail ? `: ${detail}` : ''}`);
}
function describe(diff) {
  return diff.count === 0 ? 'equal' : `${diff.count} pixels differ, first at (${diff.first.x},${diff.first.y}): ` +
    `page ${diff.first.this} desktop ${diff.first.other}`;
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

// The landing pad (70 x 12) lies at a random place in the band above the ground (rows 430 to 521): where
// it is, from the first row of the band with anything on it and the columns lit in its rows.
function padRect(p) {
  for (let y = 425; y < 518; ++y) {
    for (let x = 0; x < 500; ++x) {
      if (p.count(kBlack, x, y, 1, 1) === 0) {
        let left = 499;
        for (let yy = y; yy < Math.min(y + 12, 518); ++yy)
          for (let xx = 0; xx < 500; ++xx) if (p.count(kBlack, xx, yy, 1, 1) === 0) left = Math.min(left, xx);
        return { x: left, y, w: 70, h: 12 };
      }
    }
  }
  return null;
}
const markAtLevel2 = (p) => p.count(kYellow, ...kLevelMark1) === 0 && p.count(kYellow, ...kLevelMark2) > 0;
const inside = (r, x, y) => r && x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;

// The page's title screen against the desktop's: every pixel outside the two pads equal, and the pads
// themselves equal where they are not over the ground. Undefined when equal, else what differs.
function titleDifference(page, desk) {
  const a = padRect(page);
  const b = padRect(desk);
  if (!a || !b) return `no landing pad found (page ${JSON.stringify(a)}, desktop ${JSON.stringify(b)})`;
  let count = 0;
  let first = '';
  const note = (x, y, pa, pb) => {
    if (count++ === 0) first = `first at (${x},${y}): page ${pa} desktop ${pb}`;
  };
  for (let y = 0; y < 550; ++y) {
    for (let x = 0; x < 500; ++x) {
      if (inside(a, x, y) || inside(b, x, y)) continue;
      const pa = page.at(x, y);
      const pb = desk.at(x, y);
      if (pa.some((v, i) => v !== pb[i])) note(x, y, pa, pb);
    }
  }
  for (let dy = 0; dy < 12 && a.y + dy < 518 && b.y + dy < 518; ++dy) {
    for (let dx = 0; dx < 70 && a.x + dx < 500 && b.x + dx < 500; ++dx) {
      const pa = page.at(a.x + dx, a.y + dy);
      const pb = desk.at(b.x + dx, b.y + dy);
      if (pa.some((v, i) => v !== pb[i])) note(a.x + dx, a.y + dy, pa, pb);
    }
  }
  if (count === 0) return undefined;
  return `${count} pixels differ, ${first} (pads at page ${a.x},${a.y} desktop ${b.x},${b.y})`;
}

// Regions of the picture, in its own pixels (x, y, width, height).
const kStatusLine = [0, 0, 440, 20];
const kLevelMark1 = [452, 5, 6, 8];  // inside the box, clear of its outline
const kLevelMark2 = [485, 5, 6, 8];
const kTitleRight = [240, 80, 210, 340];  // the title texts and picture, right of the falling ship's column
const kVerdict = [230, 50, 250, 28];
const kPressSpace = [230, 110, 230, 28];
const kSpeedNumber = [390, 300, 105, 36];

// Polls the canvas until `test` holds for it; fails with what was last seen.
async function untilPicture(page, test, what, seconds = 20) {
  const end = Date.now() + seconds * 1000;
  let seen = '';
  for (;;) {
    const picture = await page.pixels();
    const result = test(picture);
    if (result === true) return picture;
    seen = result || seen;
    if (Date.now() > end) fail(`${what} (waited ${seconds} s; last seen: ${seen})`);
    await sleep(50);
  }
}

async function loadGame(page, url) {
  await page.goto(url);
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
      requests.get(m.params.requestId).bytes = m.params.encodedDataLength;
    }
  });
  return requests;
}

// Where the ship is: the box of lit pixels in the flight area (below the status line, above the pad band,
// left of the speed indicator); null when none.
function shipBox(p) {
  let box = null;
  for (let y = 25; y < 425; ++y) {
    for (let x = 0; x < 380; ++x) {
      if (p.count(kBlack, x, y, 1, 1) === 1) continue;
      if (!box) box = { left: x, top: y, right: x, bottom: y };
      box.left = Math.min(box.left, x);
      box.right = Math.max(box.right, x);
      box.bottom = y;
    }
  }
  return box;
}

// Taps the middle of the element, holding the finger down for the time.
async function tap(page, selector, holdMs = 80) {
  const at = await page.centreOf(selector);
  await page.touchDown(at.x, at.y);
  await sleep(holdMs);
  await page.touchUp();
}

// A point of the picture in page coordinates.
async function pictureAt(page, x, y) {
  return page.evaluate(`(() => { const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left + (${x} + 0.5) * r.width / 500, y: r.top + (${y} + 0.5) * r.height / 550 }; })()`);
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
  const title = await untilPicture(phone, (p) => titleDifference(p, desktop) ?? true, 'no title screen on the phone');

  // A tap on the sound box is a click there: the sound word changes.
  const box = await pictureAt(phone, 380, 10);
  await phone.touchDown(box.x, box.y);
  await phone.touchUp();
  await untilPicture(phone, (p) => p.differences(title, ...kStatusLine).count > 0 || 'no change',
    'a tap on the sound box did not switch the sound');
  ok('on the phone a tap on the sound box switches the sound');
  await phone.evaluate(`FS.unlink('/usr/share/games/orvex/rudo02.wav'), true`);
  await phone.evaluate(`window.thrustKeys = 0; window.addEventListener('keydown',
    (e) => { if (e.keyCode === 38) ++window.thrustKeys; }), true`);

  await tap(phone, '#act [data-key=Space]');
  await untilPicture(phone, (p) => p.count(kBlack, ...kTitleRight) === kTitleRight[2] * kTitleRight[3] ||
    'the title is still there', 'a tap on Start did not start the game');
  ok('a tap on Start starts the game');
  const started = shipBox(await phone.pixels());
  await tap(phone, '#steer [data-key=ArrowLeft]');
  await untilPicture(phone, (p) => (shipBox(p) && shipBox(p).left < started.left - 10) ||
    `the ship's left edge at ${JSON.stringify(shipBox(p))}, from ${started.left}`,
  'a tap on Left did not make the ship drift left', 10);
  ok('a tap on Left makes the ship drift left');
  const falling = await untilPicture(phone, (p) => (shipBox(p) && shipBox(p).top > 80) || 'not yet below row 80',
    'the ship did not fall after Start');
  // Held, the thruster fires again at every repeat, as a held Up key does: the ship slows and climbs.
  const at = await phone.centreOf('#act [data-key=ArrowUp]');
  await phone.touchDown(at.x, at.y);
  await untilPicture(phone, (p) => (shipBox(p) && shipBox(p).top < shipBox(falling).top - 20) ||
    `ship at ${JSON.stringify(shipBox(p))}`, 'holding Thrust did not make the ship climb', 10);
  await phone.touchUp();
  const presses = await phone.evaluate('window.thrustKeys');
  check(presses > 3, `holding Thrust makes the ship climb: ${presses} key presses reached the program`);
  await untilPicture(phone, (p) => p.count(kYellow, ...kVerdict) > 0 || 'no verdict yet',
    'the game on the phone did not come to a verdict', 90);
  ok('a game on the phone, played with taps only, ends in a verdict');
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
  await browser.send('Target.closeTarget', { targetId: phone.targetId });
}

// The browser's own keys reach the browser: F5 and Ctrl+R reload, Ctrl+= zooms (Ctrl+0 undoes it), Tab
// moves the focus off the canvas; the game keys are still the game's.
async function browserKeys(browser, url) {
  const page = await browser.newPage();
  await loadGame(page, url);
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
  await page.evaluate(`document.getElementById('canvas').focus(), true`);
  await page.key('Tab');
  await page.waitFor(`document.activeElement && document.activeElement.id !== 'canvas' &&
    document.activeElement !== document.body`, 'Tab did not move the focus off the canvas', 10);
  ok('Tab moves the focus from the canvas to the next part of the page');
  await browser.send('Target.closeTarget', { targetId: page.targetId });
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
  await page.goto(own.url);
  await page.waitFor(`document.body.dataset.state !== 'loading'`, 'offline, the page did not start the game', 60);
  check(await page.evaluate('document.body.dataset.state') === 'running', 'offline, the game starts again',
    page.console.join(' | '));
  await untilPicture(page, (p) => titleDifference(p, desktop) ?? true, 'offline, the title screen differs');
  await page.key('Space');
  await untilPicture(page, (p) => p.count(kBlack, ...kTitleRight) === kTitleRight[2] * kTitleRight[3] ||
    'the title is still there', 'offline, Space did not start the game');
  ok('offline, after the first visit, the site loads and the game plays');
  await browser.send('Target.closeTarget', { targetId: page.targetId });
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
      await browser.send('Target.closeTarget', { targetId: page.targetId });
      if (own) await own.close();
    }
  } finally {
    rmSync(broken, { recursive: true, force: true });
  }
}

const server = await serveSite(site);
const browser = await Browser.launch({ width: 640, height: 700 });
try {
  const page = await browser.newPage();
  await page.send('Network.enable');
  const network = watchNetwork(browser, page);
  await loadGame(page, server.url);

  // The title screen as the desktop draws it, pixel for pixel.
  let picture = await untilPicture(page, (p) => titleDifference(p, desktop) ?? true,
    'the title screen differs from the desktop build\'s');
  ok('the title screen equals the desktop build\'s picture pixel for pixel (the landing pad wherever it fell)');
  writeFileSync(join(shots, 'title.png'), await page.screenshot());
  const title = picture;
  check(await page.evaluate('document.body.dataset.scale') === '1',
    'at one device pixel per page pixel the scale is 1');
  check(await page.evaluate(`getComputedStyle(document.getElementById('steer')).display === 'none'`),
    'with a mouse the page shows no touch buttons');

  // The big files come compressed through the site's server, which names the encoding.
  const files = [...network.values()];
  for (const name of ['rudo.wasm', 'rudo.data', 'rudo.js']) {
    const r = files.find((f) => f.url.endsWith('/' + name));
    const size = statSync(join(site, name)).size;
    check(r && ['br', 'gzip'].includes(r.encoding) && r.bytes < size * 0.6,
      `${name} comes compressed: ${r && r.encoding}, ${r && r.bytes} bytes on the wire for ${size}`);
  }
  const missing = files.filter((f) => f.status >= 400).map((f) => `${f.status} ${f.url}`);
  check(missing.length === 0 && files.some((f) => f.url.endsWith('/icons/orvex-48.png') && f.status === 200),
    'the page loads its icon and asks for nothing the site lacks', missing.join(', '));
  await page.waitFor(`navigator.serviceWorker.ready.then(() => true)`, 'no service worker became ready', 30);
  const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0, 'Chromium finds the site installable (manifest, icons, service worker)',
    JSON.stringify(installabilityErrors));

  // The page is taller than the window, yet the game's keys do not scroll it.
  check(await page.evaluate('document.documentElement.scrollHeight > window.innerHeight'),
    'the page is taller than the window, so it could scroll');
  // Browsers start sound only on a user gesture (headless Chromium lets it run at once): held back as a
  // browser would hold it, the sound output must start with the first key.
  const audio = 'Module.SDL2 && Module.SDL2.audioContext';
  const held = await page.evaluate(`${audio} ? ${audio}.suspend().then(() => ${audio}.state) : 'no audio'`);
  check(held === 'suspended', 'the sound output can be held until a user gesture', held);
  // Down is no key of the game's (Up would fire the thruster even on the title screen).
  const scrolled = await page.evaluate('window.scrollY');
  await page.key('ArrowDown');
  await sleep(300);
  check(await page.evaluate('window.scrollY') === scrolled, 'the Down arrow does not scroll the page');
  await page.waitFor(`${audio}.state === 'running'`, 'the sound output did not start with the first key', 10);
  ok('the sound output starts with the first key');

  // S switches the sound word on; a click on the sound box switches it back.
  await page.key('S');
  picture = await untilPicture(page, (p) => p.differences(title, ...kStatusLine).count > 0 || 'no change',
    'S did not change the status line');
  ok('S switches the sound word');
  await page.click(380, 10);
  await untilPicture(page, (p) => p.differences(title).count === 0 || describe(p.differences(title)),
    'a click on the sound box did not switch the word back');
  ok('a click on the sound box switches it back: the picture is the title screen again');

  // A click on the level 2 box moves the mark there; one on the level 1 box brings it back.
  check(title.count(kYellow, ...kLevelMark1) > 0 && title.count(kYellow, ...kLevelMark2) === 0,
    'the title screen marks level 1');
  await page.click(481, 10);
  await untilPicture(page, (p) => markAtLevel2(p) ||
    `${p.count(kYellow, ...kLevelMark1)} / ${p.count(kYellow, ...kLevelMark2)} yellow pixels at the marks`,
  'a click on the level 2 box did not move the mark');
  ok('a click on the level 2 box moves the mark to level 2');
  await page.click(450, 10);
  await untilPicture(page, (p) => p.differences(title).count === 0 || describe(p.differences(title)),
    'a click on the level 1 box did not bring the title screen back');
  ok('a click on the level 1 box moves it back');

  // With the sound on for the flight, the verdict plays its cue.
  await page.key('S');
  await untilPicture(page, (p) => p.differences(title, ...kStatusLine).count > 0 || 'no change',
    'S did not switch the sound on again');

  // Space starts a flight: the title texts and picture are painted black and the ship falls.
  await page.key('Space');
  await page.key('PageUp');  // in flight the speed keys do nothing
  await untilPicture(page, (p) => p.count(kBlack, ...kTitleRight) === kTitleRight[2] * kTitleRight[3] ||
    'the title is still there', 'Space did not clear the title');
  ok('Space clears the title texts and picture');
  await untilPicture(page, (p) => p.differences(title, 180, 30, 50, 40).count > 0 || 'the ship is at (180,30)',
    'the ship did not move after Space');
  ok('the ship falls');
  await sleep(200);
  check(await page.evaluate('window.scrollY') === scrolled, 'Space and Page Up do not scroll the page');

  // With no thrust it falls to the ground: the ship is lost, and the page asks for Space again.
  picture = await untilPicture(page, (p) => (p.count(kYellow, ...kVerdict) > 0 &&
    p.differences(title, ...kPressSpace).count === 0) || 'no verdict yet', 'no verdict after the free fall', 60);
  ok('the free fall ends in a verdict, and "Press Space to begin..." is drawn as on the desktop');
  writeFileSync(join(shots, 'verdict.png'), await page.screenshot());
  check(picture.differences(title, ...kSpeedNumber).count === 0, 'Page Up in flight left the speed at 60',
    describe(picture.differences(title, ...kSpeedNumber)));
  const verdictText = picture.count(kYellow, ...kVerdict);
  check(verdictText > 0, `a verdict text is shown at (200,50) (${verdictText} yellow pixels)`);

  // After the verdict Page Up slows the game down: the speed number changes.
  await page.key('PageUp');
  await untilPicture(page, (p) => p.differences(title, ...kSpeedNumber).count > 0 || 'the number is still 60',
    'Page Up after the verdict did not change the speed number');
  ok('Page Up after the verdict changes the speed number');

  // Esc ends the game; the page says so (in view in a 800 x 600 window) and offers a new start, which brings
  // the title screen back.
  await page.send('Emulation.setDeviceMetricsOverride', { width: 800, height: 600, deviceScaleFactor: 1,
    mobile: false });
  await page.key('Escape');
  await page.waitFor(`document.body.dataset.state === 'ended'`, 'Esc did not end the game', 10);
  check(await page.evaluate(`!document.getElementById('ended').hidden &&
    document.getElementById('ended').textContent.includes('The game has ended.')`),
  'after Esc the page says the game has ended');
  check(await inView(page, ['#ended p', '#again']), 'in a 800 x 600 window the notice and "Play again" are in view');
  await page.send('Emulation.clearDeviceMetricsOverride');
  const button = await page.evaluate(`(() => { const b = document.getElementById('again');
    b.scrollIntoView({ block: 'center' }); const r = b.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
  const reloaded = page.nextLoad();
  await page.clickAt(button.x, button.y);
  await within(reloaded, 30, '"Play again" did not load the page again');
  await page.waitFor(`document.body.dataset.state === 'running'`, '"Play again" did not start the game again', 60);
  await untilPicture(page, (p) => titleDifference(p, desktop) ?? true,
    'after "Play again" the title screen is not the desktop\'s');
  ok('"Play again" starts the game anew on the title screen');

  // On a screen of density 2 the picture is scaled by 2: 1000 x 1100 device pixels.
  const dense = await browser.newPage();
  await dense.send('Emulation.setDeviceMetricsOverride',
    { width: 1200, height: 1300, deviceScaleFactor: 2, mobile: false });
  await loadGame(dense, server.url);
  const size = await dense.evaluate(`(() => { const r = document.getElementById('canvas').getBoundingClientRect();
    return [document.body.dataset.scale, r.width * devicePixelRatio, r.height * devicePixelRatio]; })()`);
  check(size[0] === '2' && size[1] === 1000 && size[2] === 1100, 'at density 2 the picture is scaled by a whole 2',
    JSON.stringify(size));
  await dense.click(481, 10);
  await untilPicture(dense, (p) => markAtLevel2(p) ||
    'the mark is still at level 1', 'at density 2 a click on the level 2 box did not move the mark');
  ok('at density 2 a click lands on the box under the mouse');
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

  await browserKeys(browser, server.url);
  await playOnPhone(browser, server.url);
  await offline(browser);
  await brokenSites(browser);
  const errors = page.console.filter((line) => /^(error|assert):|^exception:|^error box:|abort/i.test(line));
  check(errors.length === 0, 'the game, the verdict\'s sound cue included, showed no error', errors.join(' | '));
} catch (error) {
  if (failed === 0) ++failed;
  console.log(`FAIL: ${error.message}`);
} finally {
  await browser.close();
  server.close();
}
console.log(`web: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
