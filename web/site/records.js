// The player's kept games in the page: their folder in the page's own storage (IndexedDB), read before the game
// starts (the program's own fsync of each kept game saves it there), and the best landings beside the picture.
'use strict';

(window.orvexParts = window.orvexParts || []).push(function (Module) {
  // Where the program keeps its games: ~/.local/share/orvex of the page's user, as on the desktop.
  const kFolder = '/home/web_user/.local/share/orvex';
  const shown = document.getElementById('records');
  // The program's rows (tabs between the cells) as a table: a row of one cell is a heading.
  Module.recordsKept = function (text) {
    const table = document.createElement('table');
    for (const line of text.split('\n')) {
      if (!line) continue;
      const cells = line.split('\t');
      const row = table.insertRow();
      for (const cell of cells) {
        const element = document.createElement(cells.length === 1 || /^Level /.test(cells[0]) ? 'th' : 'td');
        element.textContent = cell;
        row.appendChild(element);
      }
    }
    shown.replaceChildren(table);
    let kept = 0;
    try { kept = FS.readdir(kFolder).filter((name) => name.endsWith('.replay')).length; } catch { kept = 0; }
    shown.dataset.kept = String(kept);
  };

  // Read back before the program starts. The records code writes a part file, syncs it, renames it over the
  // game's name and syncs the folder: each fsync on this folder writes the whole folder to IndexedDB in one
  // transaction and waits for it, so the storage holds the old games or the new ones, never a mix.
  Module.preRun.push(function () {
    FS.mkdirTree(kFolder);
    FS.mount(IDBFS, {}, kFolder);
    addRunDependency('records');
    FS.syncfs(true, (error) => {
      if (error) console.warn('the games kept before could not be read from the page\'s storage: ' + error);
      removeRunDependency('records');
    });
    // Storage the browser does not clear on its own when space runs short, where it grants it.
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  });
});
