// Starts the game in the page: the canvas at a whole-number scale, the font put where the program looks
// for it, keys kept from scrolling the page, and what the page says when the game ends.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const ended = document.getElementById('ended');
  const kWidth = 500;
  const kHeight = 550;
  const kFont = 'LiberationSansNarrow-Regular.ttf';

  // Whole device pixels per picture pixel, as the desktop window does on a high-density screen: the
  // largest factor that the screen's density asks for and the window still has room for.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    let scale = Math.max(1, Math.floor(ratio + 0.25));
    const roomW = (document.documentElement.clientWidth || kWidth) * ratio;
    const roomH = window.innerHeight * ratio;
    while (scale > 1 && (kWidth * scale > roomW || kHeight * scale > roomH)) scale -= 1;
    canvas.style.width = kWidth * scale / ratio + 'px';
    canvas.style.height = kHeight * scale / ratio + 'px';
    document.body.dataset.scale = String(scale);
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
  }

  // The keys a player presses (the game's, and the whole arrow cluster) that a browser would otherwise take
  // for scrolling the page.
  const scrollKeys = new Set([' ', 'Spacebar', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
    'PageUp', 'PageDown']);
  window.addEventListener('keydown', (event) => {
    if (document.body.dataset.state !== 'ended' && scrollKeys.has(event.key)) event.preventDefault();
  }, true);

  function say(text) { status.textContent = text; }

  function showEnded(code) {
    document.body.dataset.state = 'ended';
    say(code === 0 ? '' : 'The game stopped with exit code ' + code + '.');
    ended.hidden = false;
    document.getElementById('again').focus({ preventScroll: true });
  }
  document.getElementById('again').addEventListener('click', () => window.location.reload());

  window.Module = {
    canvas: canvas,
    arguments: [],
    // The game reads its pictures and sounds from the packaged data; the font comes beside its licence.
    preRun: [function () {
      FS.mkdir('/fonts');
      FS.createPreloadedFile('/fonts', kFont, 'fonts/' + kFont, true, false);
    }],
    onRuntimeInitialized: function () {
      document.body.dataset.state = 'running';
      say('');
      canvas.focus({ preventScroll: true });
    },
    onExit: showEnded,
    onAbort: function (what) {
      document.body.dataset.state = 'failed';
      say('The game failed: ' + what);
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    setStatus: function (text) { if (document.body.dataset.state === 'loading') say(text || 'Loading the game...'); },
  };
  window.addEventListener('error', (event) => {
    if (document.body.dataset.state === 'loading') say('The game could not be loaded: ' + event.message);
  });
})();
