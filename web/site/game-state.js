// What the page shows and holds by the game's own state, which the program reports (orvex_page_state): the
// sound and level buttons' words, and the screen kept awake while a game is undecided.
'use strict';

(function () {
  const body = document.body;
  // The bits of orvex_page_state (web/hooks/PageState.cpp).
  const kKnown = 1;
  const kSoundOn = 2;
  const kLevel2 = 4;
  const kUndecided = 8;

  // The sound button says whether the sounds are on; the level button says the level chosen, and a press
  // sends the key of the other level, as a player at the keyboard switches it.
  function showSwitches(state) {
    const sound = document.getElementById('sound-switch');
    const level = document.getElementById('level-switch');
    const on = (state & kSoundOn) !== 0;
    sound.querySelector('span').textContent = on ? 'on' : 'off';
    sound.setAttribute('aria-pressed', String(on));
    sound.dataset.state = on ? 'on' : 'off';
    const two = (state & kLevel2) !== 0;
    level.querySelector('span').textContent = two ? '2' : '1';
    level.dataset.state = two ? '2' : '1';
    level.dataset.key = two ? 'Digit1' : 'Digit2';
  }

  // The Screen Wake Lock while a game is undecided and the page in view: released at the verdict, when the
  // page is hidden and when the game ends, asked for again on return while the game is still undecided.
  // Where the browser has no wake lock, the screen may dim as it would for any page.
  let undecided = false;
  let lock = null;
  let asking = false;
  function holdAwake() {
    const want = undecided && document.visibilityState === 'visible' && body.dataset.state === 'running';
    if (!want && lock) {
      const held = lock;
      lock = null;
      held.release().catch(() => {});
    } else if (want && !lock && !asking && navigator.wakeLock) {
      asking = true;
      navigator.wakeLock.request('screen').then((sentinel) => {
        asking = false;
        lock = sentinel;
        // The browser lets it go by itself too (the page hidden); it is asked for again on return.
        sentinel.addEventListener('release', () => { if (lock === sentinel) lock = null; });
        holdAwake();
      }, (error) => {
        asking = false;
        console.warn('the screen may dim: no wake lock: ' + error);
      });
    }
  }
  // The program's state, read at each frame while it runs and as the page comes back into view; the page acts
  // on a change.
  let last = -1;
  function readState() {
    const ask = body.dataset.state === 'running' && window.Module && Module._orvex_page_state;
    const state = ask ? Module._orvex_page_state() : 0;
    if (state === last) return;
    last = state;
    if (state & kKnown) showSwitches(state);
    undecided = (state & kUndecided) !== 0;
    holdAwake();
  }
  document.addEventListener('visibilitychange', () => { readState(); holdAwake(); });
  function watch() {
    readState();
    if (body.dataset.state === 'running' || body.dataset.state === 'loading') window.requestAnimationFrame(watch);
  }
  window.requestAnimationFrame(watch);
})();
