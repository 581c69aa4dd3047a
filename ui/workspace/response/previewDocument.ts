// The HTML document of the Preview view: the body with a style block for the theme.

export type PreviewTheme = 'light' | 'dark';

function styleBlock(theme: PreviewTheme): string {
  const dark = theme === 'dark';
  const bg = dark ? '#1e1e1e' : '#ffffff';
  const fg = dark ? '#e1e1e6' : '#121214';
  const track = dark ? '#18181b' : '#f4f4f5';
  const thumb = dark ? '#3f3f46' : '#d4d4d8';
  const thumbHover = dark ? '#52525b' : '#a1a1aa';
  return (
    '<style>' +
    `html,body{background:${bg};color:${fg};color-scheme:${theme};}` +
    'body{margin:0;padding:16px;font-family:system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;' +
    'line-height:1.5;overflow:auto;}' +
    '::-webkit-scrollbar{width:10px;height:10px;}' +
    `::-webkit-scrollbar-track{background:${track};}` +
    `::-webkit-scrollbar-thumb{background:${thumb};border:2px solid ${bg};border-radius:6px;}` +
    `::-webkit-scrollbar-thumb:hover{background:${thumbHover};}` +
    '</style>'
  );
}

export function buildPreviewDocument(body: string, theme: PreviewTheme): string {
  if (!body) return '';
  const style = styleBlock(theme);
  const head = body.indexOf('<head>');
  if (head >= 0) return body.slice(0, head + 6) + style + body.slice(head + 6);
  return `<!DOCTYPE html><html><head>${style}</head><body>${body}</body></html>`;
}

/**
 * Scripts may run, but without "allow-same-origin" the frame gets an opaque origin: no storage,
 * cookies or code of the interface, and no bridge; no popups and no navigation of the top frame.
 */
export const PREVIEW_SANDBOX = 'allow-scripts';
