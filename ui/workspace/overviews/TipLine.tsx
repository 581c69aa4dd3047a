/** The variable hint under the workspace overview. */
export function TipLine() {
  return (
    <p className="kelu-ov-tip">
      <strong>Tip:</strong> Use <code>{'{{VAR_NAME}}'}</code> in URLs, headers and bodies — they'll be replaced with
      environment values when you send the request.
    </p>
  );
}
