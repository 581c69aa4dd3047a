import { PlaceholderScreen } from './PlaceholderScreen';

// Stand-in for the documentation wizard over the active workspace.
export function ExportDocsPage() {
  return (
    <PlaceholderScreen testId="export-docs-page" title="Generate docs">
      The documentation wizard is mounted here.
    </PlaceholderScreen>
  );
}
