// One standalone HTML page documenting a project: static markup, an inline style and the page
// script, with the project's data embedded as one JSON constant. Pure: no input or output.

import type { EnvironmentVariable, Project } from '../../model/types';
import {
  collectDocEndpoints,
  docExampleResponse,
  parseJsonOrText,
  shiftHexColor,
  type DocsConfig,
  type DocsEndpoint,
} from './docsData';
import { docsPageStyle as pageStyle } from './docsPageStyle';
import pageScript from './docsPageScript.js?raw';

export interface DocsParameter {
  name: string;
  in: 'query' | 'header';
  type: 'string';
  required: boolean;
  desc: string;
}

export interface DocsOperation {
  id: string;
  method: string;
  path: string;
  summary: string;
  description: string;
  parameters: DocsParameter[];
  requestExample: unknown;
  responseExample: unknown;
}

export interface DocsConfigCard {
  label: string;
  value: string;
  desc: string;
}

export interface DocsData {
  title: string;
  version: string;
  landingConfig: {
    heroTag: string;
    heroTitle: string;
    heroDescription: string;
    envConfigCards: DocsConfigCard[];
  };
  envVars: Record<string, string>;
  sections: { groupName: string; endpoints: DocsOperation[] }[];
}

const defaultAccent = '#ff6200';

export function escapeHtml(text: unknown): string {
  return String(text ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

/** The accent when it is "#" and six hex digits, else the default. */
export function docsAccent(color: string): string {
  return /^#[0-9a-fA-F]{6}$/.test(color) ? color.toLowerCase() : defaultAccent;
}

/** The logo when it is an image as a base64 data URL (any image type, any size), else "". */
export function docsLogo(dataUrl: string): string {
  return /^data:image\/[a-z0-9][a-z0-9!#$&^_.+-]*;base64,[A-Za-z0-9+/]*={0,2}$/i.test(dataUrl) ? dataUrl : '';
}

const secretWords = new Set([
  'token',
  'secret',
  'password',
  'key',
  'apikey',
  'auth',
  'authorization',
  'cookie',
  'credential',
  'session',
]);

/** The words of a name: split at anything but letters and digits, and where a lower-case letter or
 *  digit meets a capital ("accessToken", "APIKey"). */
export function nameWords(name: string): string[] {
  return name
    .replace(/([a-z0-9])([A-Z])/g, '$1 $2')
    .replace(/([A-Z]+)([A-Z][a-z])/g, '$1 $2')
    .split(/[^A-Za-z0-9]+/)
    .filter((w) => w !== '')
    .map((w) => w.toLowerCase());
}

/** Names whose values are never published (the page shows the reference instead): a name with a
 *  credential word in it, so "X-Api-Key" and "DB_PASSWORD" are hidden but "author" and "keyword" are not. */
export function looksSecret(name: unknown): boolean {
  return nameWords(String(name ?? '')).some((w) => secretWords.has(w) || secretWords.has(w.replace(/s$/, '')));
}

const isAbsolute = (url: string) => /^[a-z][a-z0-9+.-]*:\/\//i.test(url) || url.startsWith('{{');

/** Base and request URL joined with exactly one "/"; an absolute URL or a leading reference stands alone. */
export function joinDocsPath(baseUrl: string, url: string): string {
  const base = baseUrl.replace(/\/+$/, '');
  if (base === '' || isAbsolute(url)) return url;
  if (url === '') return base;
  return `${base}/${url.replace(/^\/+/, '')}`;
}

const text = (v: unknown) => (v === undefined || v === null ? '' : String(v));

function parametersOf(endpoint: DocsEndpoint): DocsParameter[] {
  const query = endpoint.params.map((row) => ({
    name: text(row.key),
    in: 'query' as const,
    type: 'string' as const,
    required: false,
    desc: text(row.description),
  }));
  const headers = endpoint.headers.map((row) => {
    const value = text(row.value);
    // A literal credential stays out of the page; a value that is already a reference is kept.
    const hidden = looksSecret(row.key) && !/^\s*(Bearer\s+)?\{\{[^}]+\}\}\s*$/i.test(value);
    return {
      name: text(row.key),
      in: 'header' as const,
      type: 'string' as const,
      required: true,
      desc: hidden ? `{{${text(row.key)}}}` : value,
    };
  });
  return [...query, ...headers];
}

export function buildDocsData(project: Pick<Project, 'folders' | 'environments'>, config: DocsConfig): DocsData {
  const variables: EnvironmentVariable[] = config.showEnvVars ? (project.environments ?? []) : [];
  const published = (v: EnvironmentVariable) => (looksSecret(v.name) ? `{{${v.name}}}` : text(v.value));
  const cards: DocsConfigCard[] = variables.map((v) => ({
    label: text(v.name),
    value: published(v),
    desc: 'Environment Variable',
  }));
  if (config.baseUrl !== '')
    cards.unshift({ label: 'Base URL', value: config.baseUrl, desc: 'Main API endpoint base URL' });
  const envVars: Record<string, string> = {};
  for (const v of variables) envVars[text(v.name)] = published(v);

  const sections: DocsData['sections'] = [];
  const byGroup = new Map<string, DocsData['sections'][number]>();
  const endpoints = config.showEndpoints ? collectDocEndpoints(project.folders ?? []) : [];
  for (const endpoint of endpoints) {
    const groupName = endpoint.group === '' ? 'Default' : endpoint.group;
    let section = byGroup.get(groupName);
    if (!section) {
      section = { groupName, endpoints: [] };
      byGroup.set(groupName, section);
      sections.push(section);
    }
    const sectionIndex = sections.indexOf(section);
    section.endpoints.push({
      id: `ep-${sectionIndex}-${section.endpoints.length}`,
      method: endpoint.method,
      path: joinDocsPath(config.baseUrl, endpoint.url),
      summary: endpoint.name,
      description: endpoint.name,
      parameters: parametersOf(endpoint),
      requestExample: parseJsonOrText(endpoint.body),
      responseExample: docExampleResponse(endpoint.responseRaw),
    });
  }

  return {
    title: config.projectName || 'API Documentation',
    version: 'v1.0.0',
    landingConfig: {
      heroTag: 'API Documentation',
      heroTitle: config.heroTitle || 'Welcome to API Portal',
      heroDescription: config.heroDescription || 'Explore the API endpoints, parameters, and responses.',
      envConfigCards: cards,
    },
    envVars,
    sections,
  };
}

/** JSON for a script element: no "<" can end it. */
export function scriptJson(value: unknown): string {
  return JSON.stringify(value, null, 2)
    .replace(/</g, '\\u003c')
    .replace(/\u2028/g, '\\u2028')
    .replace(/\u2029/g, '\\u2029');
}

const icon = {
  lock: '<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><rect x="3" y="11" width="18" height="11" rx="2"/><path d="M7 11V7a5 5 0 0 1 10 0v4"/></svg>',
  house:
    '<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="m3 10 9-7 9 7v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"/><path d="M9 22V12h6v10"/></svg>',
};

// The two typefaces come from a public font service. The sheet is loaded without holding up the
// page (a print sheet until it has arrived), so without a network the page renders at once in the
// stacks' fallbacks instead of waiting for the service.
const fontHost = 'https://fonts.googleapis.com';
const fontFilesHost = 'https://fonts.gstatic.com';
const fontSheet = `${fontHost}/css2?family=IBM+Plex+Mono:wght@400;500;600&amp;family=Inter:wght@300;400;500;600;700&amp;display=swap`;

const exampleJwtHead = 'eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9';

export function buildApiDocsHtml(project: Pick<Project, 'folders' | 'environments'>, config: DocsConfig): string {
  const data = buildDocsData(project, config);
  const accent = docsAccent(config.accentColor);
  const style = pageStyle.replaceAll('__ACCENT_LIGHT__', shiftHexColor(accent, 26)).replaceAll('__ACCENT__', accent);
  const logo = docsLogo(config.logoFile);
  const letter = (config.logoText || 'K').charAt(0).toUpperCase();
  const brandMark = logo
    ? `<div class="brand-mark has-image"><img alt="Logo" src="${escapeHtml(logo)}"></div>`
    : `<div class="brand-mark">${escapeHtml(letter)}</div>`;
  const brandTag = config.tagline.trim() !== '' ? config.tagline : 'Powered Hub';
  const authButton = config.showAuth
    ? `<button type="button" id="auth-trigger-btn" class="btn-auth" onclick="openAuthModal()">${icon.lock} Authorize Key</button>`
    : '';
  const hero = config.showIntro
    ? `<div class="landing-hero">
<div id="land-config-tag" class="landing-tag">Staging Gateway Active</div>
<h1 id="land-config-title" class="landing-title">Welcome to API Portal</h1>
<p id="land-config-desc" class="landing-desc">Loading dynamically generated environment specifications blueprint parameters...</p>
</div>`
    : '';
  const options = { liveTest: config.showLiveTest };

  return `<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title id="page-title">${escapeHtml(config.projectName)} API Explorer</title>
<link rel="preconnect" href="${fontHost}">
<link rel="preconnect" href="${fontFilesHost}" crossorigin>
<link rel="stylesheet" href="${fontSheet}" media="print" onload="this.media='all'">
<style>
${style}
</style>
</head>
<body>
<div id="shell">
<header id="topbar">
<div class="brand" onclick="showView('landing')">
${brandMark}
<div class="brand-text"><span class="brand-name">${escapeHtml(config.projectName || 'API')}</span><span class="brand-tag">${escapeHtml(brandTag)}</span></div>
</div>
<div class="topbar-actions">
${authButton}
<div class="project-meta"><div id="project-title">Loading Hub...</div><div id="project-version">v1.0.0</div></div>
</div>
</header>
<div id="body">
<aside id="sidebar">
<div class="sb-search"><div class="sb-search-inner"><input id="api-search" type="text" placeholder="Filter endpoints..." oninput="filterEndpoints()"></div></div>
<div class="sb-tree">
<div id="welcome-menu-item" class="sb-welcome-link on" onclick="showView('landing')">${icon.house} Overview &amp; Gateway Config</div>
<div id="sidebar-dynamic-tree"></div>
</div>
<div class="sb-footer">powered by <span>kelu</span> node</div>
</aside>
<main id="main">
<div class="docs-container">
<div id="view-landing" class="landing-view">
${hero}
<div class="sw-sub-title">Gateway Infrastructure Deployments</div>
<div id="land-config-grid" class="config-grid"></div>
<div class="kelu-powered">System environment rendered securely via <span>kelu</span> core dynamic specification engine</div>
</div>
<div id="view-reference" class="reference-view">
<div class="info-block"><h2 id="doc-main-title" class="info-title">API Reference Suite</h2><p id="doc-main-desc" class="info-desc">Specifications model blueprint schema explorer logs.</p></div>
<div id="sections-container"></div>
<div class="kelu-powered">Specifications endpoint structural log explorer powered by <span>kelu</span></div>
</div>
</div>
</main>
</div>
</div>
<div id="auth-modal" class="modal-overlay">
<div class="modal">
<div class="modal-hd">${icon.lock} Configure Bearer Authentication Node</div>
<div class="modal-desc">Set global token authorization value. Your token will automatically inject into test request staging fetch blocks.</div>
<input id="auth-token-input" class="modal-input" type="text" placeholder="Bearer ${exampleJwtHead}...">
<div class="modal-ft"><button type="button" class="btn-mdl close" onclick="closeAuthModal()">Cancel</button><button type="button" class="btn-mdl save" onclick="saveAuthToken()">Authorize Core</button></div>
</div>
</div>
<script>
const keluMockData = ${scriptJson(data)};
let globalBearerToken = "";
const keluPageOptions = ${scriptJson(options)};
document.addEventListener('DOMContentLoaded', function () { renderKeluDocs(keluMockData); });
${pageScript}
</script>
</body>
</html>
`;
}
