// The faces, readied while the interface's script is still loading: the system's font list,
// which the first text in any face reads (about 15 ms), and the interface's own faces, loaded as
// soon as their style sheet is in. The interface waits for its faces before its first render
// (app/boot/boot.ts, the same weights), which then takes no time here.
(function () {
  'use strict';
  try {
    if (typeof OffscreenCanvas === 'function') {
      var context = new OffscreenCanvas(1, 1).getContext('2d');
      if (context) {
        ["13px 'JetBrains Mono', 'Fira Code', monospace", '13px system-ui, sans-serif'].forEach(function (font) {
          context.font = font;
          context.measureText('x');
        });
      }
    }
    var fonts = document.fonts;
    if (!fonts) return;
    var ready = new Promise(function (resolve) {
      var load = function () {
        var loads = [400, 500, 600, 700].map(function (weight) {
          return fonts.load(weight + ' 13px PlusJakartaSans').catch(function () {});
        });
        Promise.all(loads).then(resolve, resolve);
      };
      var sheet = document.querySelector('link[rel="stylesheet"]');
      if (sheet && !sheet.sheet) {
        sheet.addEventListener('load', load, { once: true });
        sheet.addEventListener('error', load, { once: true });
      } else load();
    });
    // The interface's first render waits for these loads rather than asking again.
    Object.defineProperty(window, '__keluStartFaces', { configurable: true, value: ready });
  } catch (e) {
    // Only a head start.
  }
})();
