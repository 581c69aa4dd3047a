// The start page's server requests, begun as the document starts while the interface's script
// is still loading: those written down at the last start (cloud/api/startRequests.ts). The host
// sent them as the program started; their answers are taken from it here, before the script
// needs the main thread. A host without them: they are sent now, with the stored session in place
// of its mark. The interface takes an answer over only for a request identical to its own (its
// session included); the rest are dropped unused.
(function () {
  'use strict';
  var bridge = window.__KELU__;
  if (!bridge || window.top !== window) return;
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  var requests;
  try {
    requests = JSON.parse(window.localStorage.getItem('kelu-start-requests') || 'null').requests;
  } catch (e) {
    return;
  }
  if (!Array.isArray(requests) || requests.length === 0) return;
  var MARK = '\u0000session';
  // The same text as requestKey in startRequests.ts: keys sorted, no request id.
  function sorted(v) {
    if (Array.isArray(v)) return v.map(sorted);
    if (v === null || typeof v !== 'object') return v;
    var out = {};
    Object.keys(v)
      .sort()
      .forEach(function (k) {
        if (k !== 'requestId') out[k] = sorted(v[k]);
      });
    return out;
  }
  var replies = new Map();
  function sendOwn() {
    return bridge.invoke('read_credential_cmd', { name: 'memberSession' }).then(
      function (stored) {
        var session = typeof stored === 'string' ? stored.trim() : '';
        if (session === '') return;
        requests.forEach(function (recorded) {
          if (!recorded || recorded.method !== 'GET' || !recorded.headers) return;
          if (recorded.headers.Authorization !== MARK) return;
          var args = Object.assign({}, recorded, {
            requestId: crypto.randomUUID(),
            headers: Object.assign({}, recorded.headers, { Authorization: 'Bearer ' + session }),
          });
          var reply = bridge.invoke('send_http_request', args);
          reply.catch(function () {});
          replies.set(JSON.stringify(sorted(args)), reply);
        });
      },
      function () {},
    );
  }
  var ready = bridge.invoke('take_start_replies_cmd', {}).then(function (taken) {
    var list = taken && Array.isArray(taken.replies) ? taken.replies : [];
    if (list.length === 0) return sendOwn();
    list.forEach(function (entry) {
      replies.set(JSON.stringify(sorted(entry.request)), Promise.resolve(entry.reply));
    });
  }, sendOwn);
  // What the interface did not take in time only holds memory (START_REPLY_LIFETIME_MS).
  setTimeout(function () {
    replies.clear();
  }, 15000);
  Object.defineProperty(window, '__keluStartReplies', {
    configurable: true,
    value: Object.freeze({
      ready: ready,
      take: function (key) {
        var reply = replies.get(key);
        if (!reply) return null;
        replies.delete(key);
        return reply;
      },
    }),
  });
})();
