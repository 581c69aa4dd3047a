// Reads the system's font list while the interface's script is still loading: the first text in
// any face reads it (about 15 ms), which would otherwise fall on the start's critical path. The
// interface readies its own faces itself (shell/boot/boot.ts).
(function () {
  'use strict';
  if (typeof OffscreenCanvas !== 'function') return;
  try {
    var context = new OffscreenCanvas(1, 1).getContext('2d');
    if (!context) return;
    ["13px 'JetBrains Mono', 'Fira Code', monospace", '13px system-ui, sans-serif'].forEach(function (font) {
      context.font = font;
      context.measureText('x');
    });
  } catch (e) {
    // Only a head start.
  }
})();
