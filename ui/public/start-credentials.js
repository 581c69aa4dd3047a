// The two secrets the interface reads before its first render, asked of the host as the document
// starts: the credential store then answers while the interface's script is still loading,
// instead of after it has run. The interface takes each answer once (base/credentials.ts); a
// write or removal drops it, and any later read asks the store again.
(function () {
  'use strict';
  var bridge = window.__KELU__;
  if (!bridge || window.top !== window) return;
  var reads = new Map();
  ['memberSession', 'customProxyPassword'].forEach(function (name) {
    var reply = bridge.invoke('read_credential_cmd', { name: name });
    reply.catch(function () {});
    reads.set(name, reply);
  });
  // An answer the interface did not take soon is out of date.
  setTimeout(function () {
    reads.clear();
  }, 15000);
  Object.defineProperty(window, '__keluStartCredentials', {
    configurable: true,
    value: Object.freeze({
      take: function (name) {
        var reply = reads.get(name);
        if (!reply) return null;
        reads.delete(name);
        return reply;
      },
    }),
  });
})();
