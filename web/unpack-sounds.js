// Restores the game's wave files that the build packed for the download (web/pack-sounds.py says how) in the
// program's folder (the game's, or the root where the timing program has them), byte for byte, after its data
// is in place and before the program starts. (Emscripten's JavaScript optimizer reads this: plain syntax.)
Module.preRun = [].concat(Module.preRun || [], function () {
  addOnPreMain(function () {
    var magic = 'ORVEXPCM';
    ['/usr/share/games/orvex/', '/'].forEach(function (folder) {
      if (!FS.analyzePath(folder).exists) return;
      FS.readdir(folder).filter(function (n) { return /\.wav\.packed$/.test(n); }).forEach(function (name) {
        var packed = FS.readFile(folder + name);
        var view = new DataView(packed.buffer, packed.byteOffset, packed.byteLength);
        var said = '';
        for (var m = 0; m < magic.length; ++m) said += String.fromCharCode(packed[m]);
        if (said !== magic) throw new Error(name + ' is not packed');
        var start = view.getUint32(magic.length, true);
        var count = view.getUint32(magic.length + 4 + start, true);
        var high = magic.length + 8 + start;
        var low = high + count;
        var tail = packed.subarray(low + count);
        var wave = new Uint8Array(start + 2 * count + tail.length);
        wave.set(packed.subarray(magic.length + 4, magic.length + 4 + start), 0);
        var sample = 0;
        for (var i = 0; i < count; ++i) {
          sample = (sample + (packed[high + i] << 8 | packed[low + i])) & 0xffff;
          wave[start + 2 * i] = sample & 0xff;
          wave[start + 2 * i + 1] = sample >> 8;
        }
        wave.set(tail, start + 2 * count);
        FS.writeFile(folder + name.slice(0, name.length - '.packed'.length), wave);
        FS.unlink(folder + name);
      });
    });
  });
});
