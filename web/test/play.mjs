// Plays the game's page in headless Chromium with real key and mouse events and reads the canvas back:
// the title screen pixel for pixel against the desktop build's picture, the keys kept from scrolling, the
// sound and level switches, a free fall to the verdict, the speed keys, Esc and the way back in.
//   node play.mjs SITE DESKTOP_TITLE.bmp SHOTS_DIR
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { Browser, Picture, serve } from './browser.mjs';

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

const server = await serve(site);
const browser = await Browser.launch({ width: 640, height: 700 });
try {
  const page = await browser.newPage();
  await loadGame(page, server.url);

  // The title screen as the desktop draws it, pixel for pixel.
  let picture = await untilPicture(page, (p) => titleDifference(p, desktop) ?? true,
    'the title screen differs from the desktop build\'s');
  ok('the title screen equals the desktop build\'s picture pixel for pixel (the landing pad wherever it fell)');
  writeFileSync(join(shots, 'title.png'), await page.screenshot());
  const title = picture;
  check(await page.evaluate('document.body.dataset.scale') === '1',
    'at one device pixel per page pixel the scale is 1');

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

  // Esc ends the game; the page says so and offers a new start, which brings the title screen back.
  await page.key('Escape');
  await page.waitFor(`document.body.dataset.state === 'ended'`, 'Esc did not end the game', 10);
  check(await page.evaluate(`!document.getElementById('ended').hidden &&
    document.getElementById('ended').textContent.includes('The game has ended.')`),
  'after Esc the page says the game has ended');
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
