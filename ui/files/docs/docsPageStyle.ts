// The style of the generated documentation page; the builder writes the accent colours into it.
export const docsPageStyle = `
:root {
  --bg: #07090e;
  --bg1: #0c0f16;
  --bg2: #121622;
  --bg3: #1a1f30;
  --bg4: #242b42;
  --line: rgba(255, 255, 255, 0.05);
  --line2: rgba(255, 255, 255, 0.09);
  --line3: rgba(255, 255, 255, 0.14);
  --ink: #f1f3f9;
  --ink2: #949cb3;
  --ink3: #5b647d;
  --ink4: #3c445c;
  --a: __ACCENT__;
  --a-l: __ACCENT_LIGHT__;
  --a-bg: __ACCENT__10;
  --a-brd: __ACCENT__30;
  --get: #00e6a4;
  --get-bg: rgba(0, 230, 164, 0.04);
  --get-brd: rgba(0, 230, 164, 0.15);
  --post: #ff6200;
  --post-bg: rgba(255, 98, 0, 0.04);
  --post-brd: rgba(255, 98, 0, 0.15);
  --put: #f7b02b;
  --put-bg: rgba(247, 176, 43, 0.04);
  --put-brd: rgba(247, 176, 43, 0.15);
  --patch: #b566ff;
  --patch-bg: rgba(181, 102, 255, 0.04);
  --patch-brd: rgba(181, 102, 255, 0.15);
  --del: #ff4a4a;
  --del-bg: rgba(255, 74, 74, 0.04);
  --del-brd: rgba(255, 74, 74, 0.15);
  --mono: 'IBM Plex Mono', ui-monospace, monospace;
  --sans: 'Inter', system-ui, sans-serif;
  --sidebar: 290px;
  --topbar: 64px;
  --r: 8px;
}
* { box-sizing: border-box; }
html, body { margin: 0; height: 100vh; overflow: hidden; }
body { background: var(--bg); color: var(--ink); font: 13px/1.5 var(--sans); }
::-webkit-scrollbar { width: 6px; height: 6px; }
::-webkit-scrollbar-thumb { background: var(--line3); border-radius: 999px; }
button { font-family: inherit; cursor: pointer; }
#shell { display: flex; flex-direction: column; height: 100vh; }
#topbar { height: var(--topbar); flex: none; display: flex; align-items: center; justify-content: space-between; padding: 0 24px; background: var(--bg1); border-bottom: 1px solid var(--line); }
.brand { display: flex; align-items: center; gap: 12px; cursor: pointer; }
.brand-mark { width: 32px; height: 32px; border-radius: var(--r); background: var(--a); display: grid; place-items: center; font: 600 16px var(--mono); color: #fff; box-shadow: 0 0 24px var(--a-bg); overflow: hidden; }
.brand-mark.has-image { background: transparent; box-shadow: none; }
.brand-mark img { width: 100%; height: 100%; object-fit: contain; border-radius: var(--r); }
.brand-text { display: flex; flex-direction: column; }
.brand-name { font-size: 15px; font-weight: 700; }
.brand-tag { font-size: 10px; text-transform: uppercase; color: var(--ink3); letter-spacing: 0.06em; }
.topbar-actions { display: flex; align-items: center; gap: 20px; }
.btn-auth { display: inline-flex; align-items: center; gap: 6px; background: transparent; border: 1px solid var(--a); color: var(--a); border-radius: var(--r); padding: 7px 12px; font-size: 12px; font-weight: 600; }
.btn-auth:hover { background: var(--a-bg); box-shadow: 0 0 16px var(--a-bg); }
.btn-auth.active { background: var(--a); color: #fff; }
.project-meta { text-align: right; }
#project-title { font-size: 13px; font-weight: 600; color: var(--ink2); }
#project-version { font: 11px var(--mono); color: var(--ink3); }
#body { flex: 1; display: flex; min-height: 0; }
#sidebar { width: var(--sidebar); flex: none; display: flex; flex-direction: column; background: var(--bg1); border-right: 1px solid var(--line); }
.sb-search { padding: 16px; }
.sb-search-inner { background: var(--bg2); border: 1px solid var(--line2); border-radius: var(--r); padding: 0 10px; }
#api-search { width: 100%; background: transparent; border: 0; outline: 0; color: var(--ink); font: 12px var(--sans); height: 34px; }
#api-search::placeholder { color: var(--ink4); }
.sb-tree { flex: 1; overflow-y: auto; padding: 0 10px 16px; }
.sb-welcome-link { display: flex; align-items: center; gap: 8px; padding: 8px 10px; border-radius: var(--r); font-size: 12px; font-weight: 600; color: var(--ink2); cursor: pointer; }
.sb-welcome-link:hover, .sb-welcome-link.on { background: var(--bg2); color: var(--ink); }
.sb-folder-hd { margin: 16px 10px 6px; font-size: 12px; font-weight: 600; text-transform: uppercase; color: var(--ink3); }
.sb-ep-item { display: flex; align-items: center; gap: 8px; padding: 6px 10px; border-radius: var(--r); cursor: pointer; }
.sb-ep-item:hover { background: var(--bg2); }
.sb-ep-item.on { background: var(--bg3); }
.sb-ep-name { font: 12px var(--mono); color: var(--ink2); white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.sb-ep-item.on .sb-ep-name { color: var(--ink); font-weight: 500; }
.sb-footer { padding: 12px; font-size: 10px; color: var(--ink4); text-align: center; border-top: 1px solid var(--line); }
.pill { font: 700 9px var(--mono); text-transform: uppercase; min-width: 52px; text-align: center; border-radius: 4px; padding: 3px 6px; border: 1px solid var(--line2); color: var(--ink2); flex: none; }
.pill-get { color: var(--get); background: var(--get-bg); border-color: var(--get-brd); }
.pill-post { color: var(--post); background: var(--post-bg); border-color: var(--post-brd); }
.pill-put { color: var(--put); background: var(--put-bg); border-color: var(--put-brd); }
.pill-patch { color: var(--patch); background: var(--patch-bg); border-color: var(--patch-brd); }
.pill-delete { color: var(--del); background: var(--del-bg); border-color: var(--del-brd); }
#main { flex: 1; overflow-y: auto; background: var(--bg); padding: 40px; }
.docs-container { max-width: 1010px; margin: 0 auto; }
.landing-hero { position: relative; overflow: hidden; background: linear-gradient(135deg, var(--bg1), #0d111a); border: 1px solid var(--line); border-radius: 12px; padding: 40px; }
.landing-hero::after { content: ''; position: absolute; width: 140px; height: 140px; top: -50px; right: -50px; border-radius: 50%; background: var(--a); filter: blur(90px); opacity: 0.15; pointer-events: none; }
.landing-tag { display: inline-block; padding: 4px 10px; border-radius: 999px; background: var(--a-bg); border: 1px solid var(--a-brd); color: var(--a-l); font-size: 11px; font-weight: 600; }
.landing-title { font-size: 32px; font-weight: 800; color: #fff; margin: 16px 0 8px; }
.landing-desc { font-size: 14px; color: var(--ink2); max-width: 760px; margin: 0; }
.sw-sub-title { font: 600 11px var(--mono); text-transform: uppercase; color: var(--ink3); letter-spacing: 0.05em; }
#view-landing > .sw-sub-title { display: block; margin: 32px 0 14px; }
.config-grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(280px, 1fr)); gap: 20px; }
.config-card { background: var(--bg1); border: 1px solid var(--line); border-radius: var(--r); padding: 16px; }
.config-card-hd { display: flex; align-items: center; gap: 8px; font-size: 13px; font-weight: 700; text-transform: uppercase; }
.config-card-hd svg { color: var(--a); }
.config-card-value { margin: 10px 0 8px; padding: 8px 10px; border-radius: 6px; background: var(--bg2); font: 12px var(--mono); color: var(--a-l); word-break: break-all; }
.config-card-desc { font-size: 12px; color: var(--ink3); }
.kelu-powered { margin-top: 40px; padding-top: 16px; border-top: 1px solid var(--line); font-size: 11px; color: var(--ink3); text-align: center; }
.kelu-powered span { color: var(--a-l); font-weight: 600; }
.reference-view { display: none; }
.info-block { padding-bottom: 20px; margin-bottom: 24px; border-bottom: 1px solid var(--line); }
.info-title { font-size: 26px; font-weight: 700; margin: 0 0 6px; }
.info-desc { font-size: 14px; color: var(--ink2); margin: 0; }
.section-box { background: var(--bg1); border: 1px solid var(--line); border-radius: var(--r); margin-bottom: 24px; overflow: hidden; }
.section-tag { padding: 12px 20px; background: var(--bg2); font-size: 14px; font-weight: 600; }
.sw-item { border-top: 1px solid var(--line); }
.sw-header { display: flex; align-items: center; gap: 16px; padding: 14px 20px; cursor: pointer; user-select: none; }
.sw-item.GET .sw-header:hover { background: var(--get-bg); }
.sw-item.POST .sw-header:hover { background: var(--post-bg); }
.sw-item.PUT .sw-header:hover { background: var(--put-bg); }
.sw-item.PATCH .sw-header:hover { background: var(--patch-bg); }
.sw-item.DELETE .sw-header:hover { background: var(--del-bg); }
.sw-path { flex: 1; min-width: 0; font: 600 13px var(--mono); overflow-wrap: anywhere; }
.sw-var { color: var(--a-l); font-weight: 600; }
.sw-summary { font-size: 12px; color: var(--ink2); text-align: right; }
.sw-content { display: none; padding: 24px; background: var(--bg); }
.sw-item.expanded .sw-content { display: block; }
.sw-desc { font-size: 13px; color: var(--ink2); line-height: 1.6; margin: 0 0 16px; }
.sw-sub-row { display: flex; align-items: center; justify-content: space-between; margin-bottom: 10px; }
.btn-try { font-size: 11px; font-weight: 600; background: var(--bg3); border: 1px solid var(--line3); color: var(--ink); border-radius: var(--r); padding: 5px 10px; }
.btn-try:hover { background: var(--bg4); }
.btn-try.testing { background: rgba(255, 74, 74, 0.08); border-color: rgba(255, 74, 74, 0.25); color: var(--del); }
.btn-execute { display: none; width: 100%; margin: 16px 0; padding: 10px; border: 0; border-radius: var(--r); background: var(--a); color: #fff; font-size: 12px; font-weight: 600; }
.btn-execute:hover { background: var(--a-l); box-shadow: 0 0 16px var(--a-bg); }
.param-table { width: 100%; border-collapse: collapse; margin-bottom: 16px; }
.param-table th { text-align: left; font-size: 11px; font-weight: 600; color: var(--ink3); padding: 8px 10px; border-bottom: 1px solid var(--line); }
.param-table td { padding: 10px; border-bottom: 1px solid var(--line); vertical-align: top; }
.param-cell { width: 35%; }
.param-name { font-family: var(--mono); font-weight: 600; }
.param-in { font-size: 10px; color: var(--ink4); }
.param-req { font-size: 10px; font-weight: 600; color: var(--del); }
.param-type { font: 11px var(--mono); color: var(--ink3); }
.param-desc { font-size: 12px; color: var(--ink2); }
.param-none { font-style: italic; color: var(--ink4); }
.param-input { display: none; width: 100%; margin-top: 8px; padding: 6px 8px; font: 12px var(--mono); color: var(--ink); background: var(--bg2); border: 1px solid var(--line3); border-radius: 6px; outline: 0; }
.param-input:focus { border-color: var(--a); }
.code-grid { display: grid; grid-template-columns: 1fr 1fr; gap: 16px; }
.code-box { background: var(--bg1); border: 1px solid var(--line); border-radius: var(--r); overflow: hidden; min-width: 0; }
.code-box-hd { display: flex; justify-content: space-between; padding: 8px 12px; background: var(--bg2); }
.code-box-label, .code-box-status { font: 600 10px var(--mono); }
.code-box-label { color: var(--ink3); }
.code-area { margin: 0; padding: 12px; min-height: 180px; max-height: 280px; overflow: auto; font: 12px var(--mono); color: #73e2a7; white-space: pre-wrap; word-break: break-word; }
.code-hint { color: var(--ink4); }
.payload-editor { display: none; width: calc(100% - 24px); margin: 12px; min-height: 180px; max-height: 280px; resize: none; font: 12px var(--mono); color: #fff; background: var(--bg); border: 1px solid var(--line3); border-radius: 6px; padding: 10px; outline: 0; }
.payload-editor:focus { border-color: var(--a); }
.jk { color: #5cb3ff; }
.js { color: #73e2a7; }
.jn { color: #ffca66; }
.jb { color: #ff7be5; }
.modal-overlay { display: none; position: fixed; inset: 0; z-index: 100; background: rgba(0, 0, 0, 0.6); backdrop-filter: blur(4px); align-items: center; justify-content: center; }
.modal { width: 440px; background: var(--bg1); border: 1px solid var(--line3); border-radius: var(--r); padding: 24px; box-shadow: 0 24px 64px rgba(0, 0, 0, 0.6); }
.modal-hd { display: flex; align-items: center; gap: 8px; font-size: 15px; font-weight: 700; }
.modal-hd svg { color: var(--a); }
.modal-desc { font-size: 12px; color: var(--ink2); margin: 8px 0 16px; }
.modal-input { width: 100%; padding: 10px; font: 13px var(--mono); color: #fff; background: var(--bg2); border: 1px solid var(--line3); border-radius: 6px; outline: 0; }
.modal-input:focus { border-color: var(--a); }
.modal-ft { display: flex; justify-content: flex-end; gap: 10px; margin-top: 18px; }
.btn-mdl { border-radius: var(--r); padding: 8px 14px; font-size: 12px; font-weight: 600; border: 0; }
.btn-mdl.save { background: var(--a); color: #fff; }
.btn-mdl.close { background: transparent; color: var(--ink3); }
`;
