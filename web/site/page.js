// Starts the game in the page: the downloads in parallel with their progress, the canvas at a whole-number
// scale, the browser's keys left to it, the touch buttons, full screen, offline use, and what the page says
// when the game ends or cannot start.
'use strict';

(function () {
  const body = document.body;
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const ended = document.getElementById('ended');
  const kWidth = 500;
  const kHeight = 550;
  const kFont = 'LiberationSansNarrow-Regular.ttf';
  // Where the desktop package keeps the pictures and sounds; the program runs there, as the desktop's does.
  const kDataDir = '/usr/share/games/orvex';
  // The build this page is of: every file it asks for names it, so that no other build's file is used.
  const kBuild = body.dataset.version;
  const ofBuild = (file) => `${file}?v=${encodeURIComponent(kBuild)}`;
  const touchScreen = window.matchMedia ? window.matchMedia('(pointer: coarse)') : { matches: false };

  function say(text) { status.textContent = text; }

  // A failure the player can do something about, said once in a plain sentence; the details go to the console.
  function fail(sentence, detail) {
    if (body.dataset.state === 'failed' || body.dataset.state === 'ended') return;
    body.dataset.state = 'failed';
    say(sentence);
    if (detail) console.error(detail);
  }
  const reloadHint = 'Reload the page to try again.';
  function downloadFailed(file, error) {
    if (error && error.status) {
      const why = typeof error.status === 'number' ? `HTTP ${error.status}` : error.status;
      fail(`The game could not be loaded: the server did not send ${file} (${why}). ${reloadHint} ` +
        'If it stays so, the site is incomplete: build it again with scripts/web.sh.', error);
    } else {
      fail(`The game could not be loaded: ${file} did not arrive, the connection failed. Check the connection; ` +
        reloadHint, error);
    }
  }

  // A file that came whole from the server's point of view, yet shorter than the build's own (a copy or an
  // upload cut short on the server, a cache that kept part of it).
  function cutShort(file, got, size, error) {
    fail(`The game could not be loaded: ${file} arrived incomplete (${got} of ${size} bytes). ${reloadHint} ` +
      'If it stays so, the site is incomplete: build it again with scripts/web.sh.', error);
  }
  // The data package's loader (in rudo.js) throws "NetworkError for: URL" when rudo.data does not arrive and
  // "STATUS TEXT : URL" when the server refuses it: what downloadFailed needs to say so, or null for another
  // error.
  function dataFailed(message) {
    if (!/rudo\.data/.test(message)) return null;
    if (/NetworkError for:/.test(message)) return { message };
    const refused = /([^:]*) : \S*rudo\.data/.exec(message);
    return refused ? { message, status: refused[1].replace(/^Uncaught (Error: )?/, '').trim() || 'refused' } : null;
  }

  if (window.location.protocol === 'file:') {
    fail('This page must come from a web server: opened as a file, the browser does not let it load the game. ' +
      'Serve its folder (scripts/web.sh --serve, or any web server: docs/web.md says how) and open that address.');
    return;
  }
  if (typeof WebAssembly !== 'object') {
    fail('This browser cannot run the game: it has no WebAssembly. A current Chromium, Firefox or Safari can.');
    return;
  }

  // Whole device pixels per picture pixel, as the desktop window does on a high-density screen: the
  // largest factor that the screen's density asks for and the window still has room for (less the room
  // that the touch buttons take below the picture, or beside it when the screen lies on its side, and the
  // margin above it). Where even one device pixel per picture pixel does not fit, the picture is scaled down
  // to the room there is, so that the whole of it, the pad and the ground included, is in view.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    let scale = Math.max(1, Math.floor(ratio + 0.25));
    let roomW = document.documentElement.clientWidth || kWidth;
    let roomH = window.innerHeight - (canvas.getBoundingClientRect().top + window.scrollY);
    if (touchScreen.matches) [roomW, roomH] = roomBesideButtons(roomW - 2 * kStagePadding, roomH);
    roomW *= ratio;
    roomH *= ratio;
    while (scale > 1 && (kWidth * scale > roomW || kHeight * scale > roomH)) scale -= 1;
    if (kWidth * scale > roomW || kHeight * scale > roomH) {
      scale = Math.max(0.1, Math.min(roomW / kWidth, roomH / kHeight));
    }
    canvas.style.width = kWidth * scale / ratio + 'px';
    canvas.style.height = kHeight * scale / ratio + 'px';
    body.dataset.scale = String(scale);
  }
  // The room the touch buttons leave the picture, as the page lays them out (page.css): rows of buttons below
  // it upright, a column of them each side on its side. Their sizes do not depend on the picture's.
  const kStagePadding = 8;
  const kStageGap = 12;
  function roomBesideButtons(roomW, roomH) {
    const groups = [...document.querySelectorAll('.touch')].map((g) => g.getBoundingClientRect());
    if (window.matchMedia('(orientation: landscape)').matches) {
      return [roomW - 2 * (Math.max(...groups.map((g) => g.width)) + kStageGap), roomH];
    }
    const rows = new Set(groups.map((g) => g.top));
    const below = [...rows].reduce((sum, top) =>
      sum + kStageGap + Math.max(...groups.filter((g) => g.top === top).map((g) => g.height)), 0);
    return [roomW, roomH - below - kStagePadding];
  }
  fitCanvas();
  window.addEventListener('resize', fitCanvas);
  if (window.matchMedia) {
    // A change of density (the window moved to another screen, or zoom) gets the factor anew.
    const watchDensity = () => {
      window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)')
        .addEventListener('change', () => { fitCanvas(); watchDensity(); }, { once: true });
    };
    watchDensity();
    touchScreen.addEventListener('change', fitCanvas);
  }

  // The keys the program reads, by the key code it reads them by: Space, Page Up and Down, the arrows
  // (the whole cluster, Down included, so a stray Down does not scroll the picture away), S, 1, 2 and Esc.
  const gameKeys = new Set([32, 33, 34, 37, 38, 39, 40, 83, 49, 50, 27]);
  // Of those, the ones a browser takes for scrolling the page: kept from it.
  const scrollKeys = new Set([32, 33, 34, 37, 38, 39, 40]);
  const playing = () => body.dataset.state === 'loading' || body.dataset.state === 'running';
  // Every other key, and every key with Ctrl, Alt or Meta (reload, zoom, tabs, developer tools, Tab to leave
  // the canvas), never reaches the program, whose keyboard handler would cancel it: the browser acts on it.
  function filterKey(event) {
    if (!playing()) return;
    const chord = event.ctrlKey || event.altKey || event.metaKey;
    if (!gameKeys.has(event.keyCode) || (chord && event.type !== 'keyup')) {
      event.stopImmediatePropagation();
      return;
    }
    if (event.type === 'keydown' && scrollKeys.has(event.keyCode)) event.preventDefault();
  }
  for (const type of ['keydown', 'keypress', 'keyup']) window.addEventListener(type, filterKey, true);

  // The touch buttons: each press is the key's own press, held ones repeat as a held key does.
  const kKeys = {
    ArrowLeft: { key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 37 },
    ArrowRight: { key: 'ArrowRight', code: 'ArrowRight', keyCode: 39 },
    ArrowUp: { key: 'ArrowUp', code: 'ArrowUp', keyCode: 38 },
    Space: { key: ' ', code: 'Space', keyCode: 32 },
    PageUp: { key: 'PageUp', code: 'PageUp', keyCode: 33 },
    PageDown: { key: 'PageDown', code: 'PageDown', keyCode: 34 },
    S: { key: 's', code: 'KeyS', keyCode: 83 },
    Digit1: { key: '1', code: 'Digit1', keyCode: 49 },
    Digit2: { key: '2', code: 'Digit2', keyCode: 50 },
  };
  const kRepeatDelayMs = 500;
  const kRepeatEveryMs = 33;
  function sendKey(type, k, repeat) {
    const event = new KeyboardEvent(type, { key: k.key, code: k.code, repeat, bubbles: true, cancelable: true });
    // The program reads the legacy key code, which a constructed event does not carry.
    for (const name of ['keyCode', 'which']) Object.defineProperty(event, name, { get: () => k.keyCode });
    window.dispatchEvent(event);
  }
  // The key a button sends is read at each press: the level button's changes with the level (game-state.js).
  // A switch (data-repeat="no") sends its key once however long it is held.
  for (const button of document.querySelectorAll('.touch button')) {
    let k = null;
    let delay = 0;
    let every = 0;
    let held = null;
    const release = () => {
      if (held === null) return;
      held = null;
      clearTimeout(delay);
      clearInterval(every);
      button.classList.remove('held');
      sendKey('keyup', k, false);
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();  // no focus moved, no mouse events made up after the touch
      if (held !== null || !playing()) return;
      k = kKeys[button.dataset.key];
      if (!k) return;
      held = event.pointerId;
      button.setPointerCapture(event.pointerId);
      button.classList.add('held');
      sendKey('keydown', k, false);
      if (button.dataset.repeat === 'no') return;
      delay = setTimeout(() => { every = setInterval(() => sendKey('keydown', k, true), kRepeatEveryMs); },
        kRepeatDelayMs);
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(type, release);
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // Full screen: the picture and its buttons, scaled anew to the whole screen.
  const fullscreen = document.getElementById('fullscreen');
  if (document.fullscreenEnabled) {
    fullscreen.hidden = false;
    fullscreen.addEventListener('click', () => {
      if (document.fullscreenElement) document.exitFullscreen();
      else document.getElementById('stage').requestFullscreen().catch(() => {});
    });
    document.addEventListener('fullscreenchange', () => {
      fullscreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
      fitCanvas();
      canvas.focus({ preventScroll: true });
    });
  }

  function showEnded(code) {
    body.dataset.state = 'ended';
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    say(code === 0 ? '' : 'The game stopped with exit code ' + code + '.');
    ended.hidden = false;
    ended.scrollIntoView({ block: 'nearest' });
    document.getElementById('again').focus({ preventScroll: true });
  }
  document.getElementById('again').addEventListener('click', () => window.location.reload());

  // The downloads, all begun at once; their progress in the status line.
  const sizes = (() => { try { return JSON.parse(body.dataset.sizes); } catch { return {}; } })();
  const received = { wasm: 0, data: 0, font: 0 };
  function showProgress() {
    if (body.dataset.state !== 'loading') return;
    const total = (sizes.wasm || 0) + (sizes.data || 0) + (sizes.font || 0);
    if (!total) return;
    const got = Math.min(received.wasm, sizes.wasm) + Math.min(received.data, sizes.data) +
      Math.min(received.font, sizes.font);
    say(`Loading the game... ${Math.floor(got * 100 / total)}% of ${(total / 1e6).toFixed(1)} MB`);
  }
  function fetched(file) {
    return fetch(ofBuild(file)).then((response) => {
      if (!response.ok) throw Object.assign(new Error(`${file}: HTTP ${response.status}`), { status: response.status });
      return response;
    });
  }
  const wasm = fetched('rudo.wasm');
  const font = fetched('fonts/' + kFont).then((response) => response.arrayBuffer());
  wasm.catch((error) => downloadFailed('rudo.wasm', error));
  font.then((bytes) => { received.font = bytes.byteLength; showProgress(); },
    (error) => downloadFailed('the font ' + kFont, error));

  window.Module = {
    canvas: canvas,
    arguments: [],
    thisProgram: 'rudo',  // the program's name, whose title the error boxes carry, as on the desktop
    locateFile: ofBuild,  // rudo.data, of this page's build
    // The program compiled while it downloads, its bytes counted as they come.
    instantiateWasm: function (imports, receiveInstance) {
      wasm.then((response) => {
        const counted = response.body.pipeThrough(new TransformStream({
          transform(chunk, controller) {
            received.wasm += chunk.byteLength;
            showProgress();
            controller.enqueue(chunk);
          },
        }));
        return WebAssembly.instantiateStreaming(
          new Response(counted, { headers: { 'Content-Type': 'application/wasm' } }), imports);
      }).then((result) => receiveInstance(result.instance, result.module), (error) => {
        if (!error.status && !(error instanceof TypeError) && sizes.wasm && received.wasm < sizes.wasm) {
          cutShort('rudo.wasm', received.wasm, sizes.wasm, error);
        } else if (!error.status && !(error instanceof TypeError)) {
          fail('This browser could not start the game\'s program. ' + reloadHint, error);
        } else {
          downloadFailed('rudo.wasm', error);
        }
      });
      return {};
    },
    // The game reads its pictures and sounds from the packaged data, in its own folder; the font comes from
    // beside its licence.
    preRun: [function () {
      // ?seed=N draws the pads as the desktop's ORVEX_RANDOM_SEED=N does, for tests and screenshots.
      const seed = new URLSearchParams(window.location.search).get('seed');
      if (seed !== null && /^[0-9]+$/.test(seed)) ENV.ORVEX_RANDOM_SEED = seed;
      FS.mkdirTree(kDataDir);
      FS.chdir(kDataDir);
      addRunDependency('font');
      font.then((bytes) => {
        FS.mkdir('/fonts');
        FS.writeFile('/fonts/' + kFont, new Uint8Array(bytes));
        removeRunDependency('font');
      }, () => {});
    }],
    onRuntimeInitialized: function () {
      body.dataset.state = 'running';
      say('');
      canvas.focus({ preventScroll: true });
      // Offline after the first visit: a service worker keeps the site's files, fetched once the game runs
      // so that they do not slow its first start.
      if ('serviceWorker' in navigator) keepOffline();
    },
    onExit: showEnded,
    onAbort: function (what) {
      fail('The game stopped because of an error in its program. ' + reloadHint, what);
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    // The data package reports "Downloading data... (got/total)".
    setStatus: function (text) {
      const counts = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (counts && Number(counts[2]) > 0) received.data = sizes.data * Number(counts[1]) / Number(counts[2]);
      showProgress();
    },
  };
  // The page's other parts (web/site/*.js loaded before this one) add what they need to the program.
  for (const part of window.orvexParts || []) part(window.Module);
  window.addEventListener('error', (event) => {
    if (body.dataset.state !== 'loading') return;
    const data = dataFailed(String(event.message || ''));
    if (data) downloadFailed('rudo.data', data);
    else fail('The game could not be started: its program did not load. ' + reloadHint, event.error || event.message);
  });

  // The service worker, asked for past the HTTP cache. When a new build has been served, it takes its place
  // while this page goes on with the build it started with; the page says once that a new version is ready.
  // The server is asked for a new build as the page starts, whenever it comes back into view, and every half
  // hour.
  function keepOffline() {
    let told = false;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      const worker = navigator.serviceWorker.controller;
      if (!worker) return;
      const channel = new MessageChannel();
      channel.port1.onmessage = (event) => {
        if (event.data === kBuild || told || body.dataset.state === 'failed') return;
        told = true;
        say('A new version of the game is ready: reload the page to play it.');
      };
      worker.postMessage('version', [channel.port2]);
    });
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).then((registration) => {
      const check = () => registration.update().catch(() => {});
      // At once too: a page of a new build that an old worker handed over needs its own worker soon.
      check();
      document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'visible') check(); });
      setInterval(check, 30 * 60 * 1000);
    }, (error) => console.warn('no offline copy: ' + error));
  }

  const program = document.createElement('script');
  program.src = ofBuild('rudo.js');
  program.async = true;
  program.onerror = () => downloadFailed('rudo.js', null);
  document.body.appendChild(program);
  showProgress();

})();
