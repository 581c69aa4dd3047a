/** Replaces the user information of every address in an engine text, so no password is shown. */
export function redactProxyCredentials(text: string): string {
  return text.replace(/\b([a-z][a-z0-9+.-]*:\/\/)[^\s/@]*@/gi, '$1***@');
}
