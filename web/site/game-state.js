// What the page shows by the game's own state, which the program reports (orvex_page_state): the sound and
// level buttons' words.
'use strict';

(function () {
  const body = document.body;
  // The bits of orvex_page_state (web/hooks/PageState.cpp).
  const kKnown = 1;
  const kSoundOn = 2;
  const kLevel2 = 4;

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

  // The program's state, read at each frame while it runs; the page acts on a change.
  let last = -1;
  function readState() {
    const ask = body.dataset.state === 'running' && window.Module && Module._orvex_page_state;
    const state = ask ? Module._orvex_page_state() : 0;
    if (state === last) return;
    last = state;
    if (state & kKnown) showSwitches(state);
  }
  function watch() {
    readState();
    if (body.dataset.state === 'running' || body.dataset.state === 'loading') window.requestAnimationFrame(watch);
  }
  window.requestAnimationFrame(watch);
})();
