/* The script of a generated documentation page: renders the embedded data, switches views,
   filters endpoints and sends live test requests from the reader's browser. Written into every
   page unchanged; it reads `keluMockData`, `keluPageOptions` and `globalBearerToken`. Every text
   from the data is escaped before it reaches markup, and handlers are closures over the data's
   values, never code spliced from them. */
/* eslint-disable @typescript-eslint/no-unused-vars -- the page's handlers call these by name */

var keluTestTimeoutMs = 30000;

function keluEscape(value) {
  return String(value === undefined || value === null ? '' : value)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

function keluIsPresent(value) {
  return !(value === undefined || value === null || value === false || value === 0 || value === '');
}

var keluIcons = {
  lock: '<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><rect x="3" y="11" width="18" height="11" rx="2"/><path d="M7 11V7a5 5 0 0 1 10 0v4"/></svg>',
  key: '<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><circle cx="7.5" cy="15.5" r="5.5"/><path d="m21 2-9.6 9.6M15.5 7.5l3 3L22 7l-3-3"/></svg>',
  info: '<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><circle cx="12" cy="12" r="10"/><path d="M12 16v-4M12 8h.01"/></svg>',
};

function unwrapResponsePayload(value) {
  var candidate = Array.isArray(value) ? value[0] : value;
  if (candidate === null || typeof candidate !== 'object') return value;
  if (typeof candidate.body === 'string' && ('code' in candidate || 'header' in candidate || 'headers' in candidate)) {
    try {
      return JSON.parse(candidate.body);
    } catch (e) {
      return candidate.body;
    }
  }
  return value;
}

function highlightJson(value) {
  if (!keluIsPresent(value)) return '';
  var payload = unwrapResponsePayload(value);
  var text = typeof payload === 'string' ? payload : JSON.stringify(payload, null, 2);
  if (text === undefined) return '';
  text = text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  var token = /("(\\u[a-zA-Z0-9]{4}|\\[^u]|[^\\"])*"(\s*:)?|\b(true|false|null)\b|-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)/g;
  return text.replace(token, function (match) {
    if (/^"/.test(match)) {
      if (/:$/.test(match)) {
        var colon = match.lastIndexOf(':');
        var head = match.slice(0, colon).replace(/\s+$/, '');
        return '<span class="jk">' + head + '</span>' + match.slice(head.length);
      }
      return '<span class="js">' + match + '</span>';
    }
    if (match === 'true' || match === 'false') return '<span class="jb">' + match + '</span>';
    return '<span class="jn">' + match + '</span>';
  });
}

function keluSetText(id, text) {
  var el = document.getElementById(id);
  if (el) el.textContent = text === undefined || text === null ? '' : String(text);
}

function keluEl(tag, className, html) {
  var el = document.createElement(tag);
  if (className) el.className = className;
  if (html !== undefined) el.innerHTML = html;
  return el;
}

function keluPathMarkup(path) {
  return keluEscape(path).replace(/\{\{[^}]+\}\}/g, function (ref) {
    return '<span class="sw-var">' + ref + '</span>';
  });
}

function keluPill(method) {
  return '<span class="pill pill-' + keluEscape(String(method).toLowerCase()) + '">' + keluEscape(method) + '</span>';
}

function renderKeluDocs(data) {
  var options = typeof keluPageOptions === 'object' && keluPageOptions ? keluPageOptions : {};
  var liveTest = options.liveTest !== false;
  document.title = data.title + ' - Kelu Engine';
  keluSetText('project-title', data.title);
  keluSetText('doc-main-title', data.title);
  keluSetText('project-version', data.version);
  var landing = data.landingConfig || {};
  keluSetText('land-config-tag', landing.heroTag);
  keluSetText('land-config-title', landing.heroTitle);
  keluSetText('land-config-desc', landing.heroDescription);

  var grid = document.getElementById('land-config-grid');
  grid.innerHTML = '';
  (landing.envConfigCards || []).forEach(function (card) {
    var el = keluEl('div', 'config-card');
    el.innerHTML =
      '<div class="config-card-hd">' +
      keluIcons.info +
      '<span>' +
      keluEscape(card.label) +
      '</span></div><div class="config-card-value">' +
      keluEscape(card.value) +
      '</div><div class="config-card-desc">' +
      keluEscape(card.desc) +
      '</div>';
    grid.appendChild(el);
  });

  var tree = document.getElementById('sidebar-dynamic-tree');
  var sections = document.getElementById('sections-container');
  tree.innerHTML = '';
  sections.innerHTML = '';
  (data.sections || []).forEach(function (section) {
    var heading = keluEl('div', 'sb-folder-hd', '<span>' + keluEscape(section.groupName) + '</span>');
    var links = keluEl('div', 'sb-folder-container');
    var box = keluEl('section', 'section-box');
    box.appendChild(keluEl('div', 'section-tag', keluEscape(section.groupName)));
    (section.endpoints || []).forEach(function (op) {
      links.appendChild(keluSidebarLink(op));
      box.appendChild(keluEndpointCard(op, liveTest));
    });
    tree.appendChild(heading);
    tree.appendChild(links);
    sections.appendChild(box);
  });
}

function keluSidebarLink(op) {
  var link = keluEl(
    'div',
    'sb-ep-item',
    keluPill(op.method) + '<span class="sb-ep-name">' + keluEscape(op.path) + '</span>',
  );
  link.id = 'sidebar-link-' + op.id;
  link.addEventListener('click', function () {
    scrollToAndExpand(op.id);
  });
  return link;
}

function keluEndpointCard(op, liveTest) {
  var id = op.id;
  var card = keluEl('div', 'sw-item ' + keluEscape(op.method));
  card.id = 'endpoint-card-' + id;
  var header = keluEl(
    'div',
    'sw-header',
    keluPill(op.method) +
      '<span class="sw-path">' +
      keluPathMarkup(op.path) +
      '</span><span class="sw-summary">' +
      keluEscape(op.summary) +
      '</span>',
  );
  header.addEventListener('click', function () {
    toggleAccordion(id);
  });
  card.appendChild(header);

  var content = keluEl('div', 'sw-content');
  content.id = 'sw-content-' + id;
  content.appendChild(keluEl('p', 'sw-desc', keluEscape(op.description)));

  var subRow = keluEl('div', 'sw-sub-row', '<span class="sw-sub-title">Parameters Specifications</span>');
  if (liveTest) {
    var tryBtn = keluEl('button', 'btn-try', 'Try it out');
    tryBtn.type = 'button';
    tryBtn.id = 'btn-try-' + id;
    tryBtn.addEventListener('click', function () {
      toggleTryItOut(id);
    });
    subRow.appendChild(tryBtn);
  }
  content.appendChild(subRow);

  var rows = '';
  (op.parameters || []).forEach(function (p) {
    rows +=
      '<tr><td class="param-cell"><span class="param-name">' +
      keluEscape(p.name) +
      '</span> <span class="param-in">(' +
      keluEscape(p.in) +
      ')</span>' +
      (p.required ? ' <span class="param-req">required</span>' : '') +
      ' <span class="param-type">' +
      keluEscape(p.type) +
      '</span>' +
      (liveTest
        ? '<input class="param-input" type="text" placeholder="Enter test value..." data-param-name="' +
          keluEscape(p.name) +
          '" data-param-in="' +
          keluEscape(p.in) +
          '" data-ep-id="' +
          keluEscape(id) +
          '">'
        : '') +
      '</td><td class="param-desc">' +
      keluEscape(p.desc) +
      '</td></tr>';
  });
  if (!rows)
    rows = '<tr><td colspan="2" class="param-none">No parameter signatures required for this route gateway.</td></tr>';
  content.appendChild(
    keluEl(
      'table',
      'param-table',
      '<thead><tr><th>Parameter Configuration</th><th>Description Mapping</th></tr></thead><tbody>' + rows + '</tbody>',
    ),
  );

  if (liveTest) {
    var exec = keluEl('button', 'btn-execute', 'Execute Request Node');
    exec.type = 'button';
    exec.id = 'btn-exec-' + id;
    exec.addEventListener('click', function () {
      executeTestRequest(id, op.method, op.path);
    });
    content.appendChild(exec);
  }

  var boxes = keluEl('div', 'code-grid');
  var left = keluEl(
    'div',
    'code-box',
    '<div class="code-box-hd"><span class="code-box-label">REQUEST PAYLOAD JSON</span></div>',
  );
  var reqPre = keluEl('pre', 'code-area');
  reqPre.id = 'pre-req-' + id;
  if (keluIsPresent(op.requestExample)) reqPre.innerHTML = highlightJson(op.requestExample);
  else reqPre.textContent = '// No body payload data mapping required';
  left.appendChild(reqPre);
  if (keluIsPresent(op.requestExample)) {
    var editor = keluEl('textarea', 'payload-editor');
    editor.id = 'editor-req-' + id;
    editor.spellcheck = false;
    editor.value = JSON.stringify(op.requestExample, null, 2);
    left.appendChild(editor);
  }
  var right = keluEl(
    'div',
    'code-box',
    '<div class="code-box-hd"><span class="code-box-label">LIVE SERVER TRANSACTION RESPONSE</span><span class="code-box-status" id="res-status-' +
      keluEscape(id) +
      '"></span></div>',
  );
  var resPre = keluEl('pre', 'code-area');
  resPre.id = 'pre-res-' + id;
  var shown = highlightJson(op.responseExample);
  if (shown) resPre.innerHTML = shown;
  else
    resPre.innerHTML = '<span class="code-hint">// Execute request node interface in sandbox staging ground...</span>';
  right.appendChild(resPre);
  boxes.appendChild(left);
  boxes.appendChild(right);
  content.appendChild(boxes);
  card.appendChild(content);
  return card;
}

function keluById(prefix, id) {
  return document.getElementById(prefix + id);
}

function keluAll(selector) {
  return Array.prototype.slice.call(document.querySelectorAll(selector));
}

function showView(name) {
  var landing = name === 'landing';
  document.getElementById('view-landing').style.display = landing ? '' : 'none';
  document.getElementById('view-reference').style.display = landing ? 'none' : 'block';
  var welcome = document.getElementById('welcome-menu-item');
  if (landing) {
    welcome.classList.add('on');
    keluAll('.sb-ep-item').forEach(function (l) {
      l.classList.remove('on');
    });
  } else {
    welcome.classList.remove('on');
  }
}

function toggleAccordion(id) {
  showView('reference');
  var card = keluById('endpoint-card-', id);
  var wasOpen = card.classList.contains('expanded');
  keluAll('.sw-item').forEach(function (c) {
    c.classList.remove('expanded');
  });
  keluAll('.sb-ep-item').forEach(function (l) {
    l.classList.remove('on');
  });
  if (!wasOpen) {
    card.classList.add('expanded');
    var link = keluById('sidebar-link-', id);
    if (link) link.classList.add('on');
  }
}

function scrollToAndExpand(id) {
  showView('reference');
  keluAll('.sw-item').forEach(function (c) {
    c.classList.remove('expanded');
  });
  var card = keluById('endpoint-card-', id);
  card.classList.add('expanded');
  keluAll('.sb-ep-item').forEach(function (l) {
    l.classList.remove('on');
  });
  var link = keluById('sidebar-link-', id);
  if (link) link.classList.add('on');
  if (card.scrollIntoView) card.scrollIntoView({ behavior: 'smooth', block: 'center' });
}

function toggleTryItOut(id) {
  var btn = keluById('btn-try-', id);
  if (!btn) return;
  var on = !btn.classList.contains('testing');
  btn.classList.toggle('testing', on);
  btn.textContent = on ? 'Cancel Sandbox' : 'Try it out';
  var exec = keluById('btn-exec-', id);
  if (exec) exec.style.display = on ? 'block' : 'none';
  keluCardInputs(id).forEach(function (input) {
    input.style.display = on ? 'block' : 'none';
  });
  var editor = keluById('editor-req-', id);
  if (editor) {
    editor.style.display = on ? 'block' : 'none';
    keluById('pre-req-', id).style.display = on ? 'none' : '';
  }
}

function keluCardInputs(id) {
  var card = keluById('endpoint-card-', id);
  return card ? Array.prototype.slice.call(card.querySelectorAll('.param-input')) : [];
}

function keluStatus(id, text, colour) {
  var status = keluById('res-status-', id);
  status.textContent = text;
  status.style.color = 'var(' + colour + ')';
}

function keluFailure(id, text) {
  keluById('pre-res-', id).innerHTML = '<span style="color: var(--del)">' + keluEscape(text) + '</span>';
}

/* Header names are case-insensitive: a typed "content-type" replaces the default, not joins it. */
function keluSetHeader(headers, name, value) {
  Object.keys(headers).forEach(function (existing) {
    if (existing.toLowerCase() === String(name).toLowerCase()) delete headers[existing];
  });
  headers[name] = value;
}

function executeTestRequest(id, method, path) {
  keluStatus(id, 'Sending Dynamic Request...', '--put');
  var urlText = String(path);
  var vars = (keluMockData && keluMockData.envVars) || {};
  Object.keys(vars).forEach(function (name) {
    // Literal replacement: neither the name nor the value has any special meaning.
    urlText = urlText.split('{{' + name + '}}').join(String(vars[name]));
  });
  var url;
  try {
    url = new URL(urlText);
  } catch (e) {
    try {
      url = new URL(urlText, window.location.origin);
    } catch (e2) {
      url = null;
    }
    if (!url || !/^https?:$/.test(url.protocol)) {
      keluStatus(id, 'Invalid URL', '--del');
      keluFailure(id, 'Invalid URL: ' + urlText);
      return;
    }
  }
  var editor = keluById('editor-req-', id);
  var sendsBody = !!editor && (method === 'POST' || method === 'PUT' || method === 'PATCH');
  // Only a request that carries a body says what it is, unless a typed header says otherwise.
  var headers = sendsBody ? { 'Content-Type': 'application/json' } : {};
  keluCardInputs(id).forEach(function (input) {
    if (input.value === '') return;
    var name = input.getAttribute('data-param-name');
    if (input.getAttribute('data-param-in') === 'header') keluSetHeader(headers, name, input.value);
    else url.searchParams.append(name, input.value);
  });
  if (globalBearerToken) {
    headers.Authorization =
      globalBearerToken.indexOf('Bearer ') === 0 ? globalBearerToken : 'Bearer ' + globalBearerToken;
  }
  var body;
  if (sendsBody) {
    try {
      body = JSON.stringify(JSON.parse(editor.value));
    } catch (e) {
      keluStatus(id, 'Malformed Input JSON Body', '--del');
      keluFailure(id, 'JSON Parsing Syntax Exception: ' + e.message);
      return;
    }
  }
  var controller = typeof AbortController === 'function' ? new AbortController() : null;
  var timer = controller
    ? setTimeout(function () {
        controller.abort();
      }, keluTestTimeoutMs)
    : null;
  var started = Date.now();
  var options = { method: method, headers: headers };
  if (body !== undefined) options.body = body;
  if (controller) options.signal = controller.signal;
  fetch(url.href, options)
    .then(function (res) {
      var duration = Math.round(Date.now() - started);
      return res.text().then(function (text) {
        var value;
        try {
          value = JSON.parse(text);
        } catch (e) {
          value = text;
        }
        value = unwrapResponsePayload(value);
        var ok = res.status >= 200 && res.status <= 299;
        keluStatus(id, res.status + ' ' + res.statusText + ' (' + duration + 'ms)', ok ? '--get' : '--del');
        keluById('pre-res-', id).innerHTML = highlightJson(value);
      });
    })
    .catch(function (err) {
      var message = err && err.name === 'AbortError' ? 'No answer within 30 seconds.' : err && err.message;
      keluStatus(id, 'Network Pipeline Failure', '--del');
      keluFailure(id, 'Fetch pipeline system error details: ' + (message || String(err)));
    })
    .then(function () {
      if (timer) clearTimeout(timer);
    });
}

function keluAuthButton() {
  return document.getElementById('auth-trigger-btn');
}

function openAuthModal() {
  document.getElementById('auth-modal').style.display = 'flex';
}

function closeAuthModal() {
  document.getElementById('auth-modal').style.display = 'none';
}

function saveAuthToken() {
  globalBearerToken = document.getElementById('auth-token-input').value.trim();
  var btn = keluAuthButton();
  if (btn) {
    btn.classList.toggle('active', globalBearerToken !== '');
    btn.innerHTML = globalBearerToken !== '' ? keluIcons.key + ' Authorized' : keluIcons.lock + ' Authorize Key';
  }
  closeAuthModal();
}

function filterEndpoints() {
  var query = document.getElementById('api-search').value.toLowerCase();
  keluAll('.sw-item').forEach(function (card) {
    var id = card.id.slice('endpoint-card-'.length);
    var path = card.querySelector('.sw-path').textContent.toLowerCase();
    var summary = card.querySelector('.sw-summary').textContent.toLowerCase();
    var hit = path.indexOf(query) !== -1 || summary.indexOf(query) !== -1;
    card.style.display = hit ? 'block' : 'none';
    var link = keluById('sidebar-link-', id);
    if (link) link.style.display = hit ? 'flex' : 'none';
  });
}
