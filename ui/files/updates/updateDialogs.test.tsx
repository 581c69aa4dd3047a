import { cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { InstallerDownloadModal } from './InstallerDownloadModal';
import type { ReleasePhase } from './apiVersionCheckState';
import type { SelfUpdatePhase } from './selfUpdateState';
import { SoftwareUpdateModal } from './SoftwareUpdateModal';

afterEach(cleanup);

const update = { version: '2.0.0', body: 'Faster sends.' } as never;

function renderSelfUpdate(phase: SelfUpdatePhase, progress = 0) {
  const props = { onInstall: vi.fn(), onRetry: vi.fn(), onDismiss: vi.fn() };
  render(
    <SoftwareUpdateModal
      isOpen
      phase={phase}
      update={update}
      progress={progress}
      errorMessage={phase === 'error' ? 'The update could not be verified, so it was not installed.' : null}
      currentVersion="1.0.7"
      {...props}
    />,
  );
  return { dialog: screen.getByRole('dialog'), ...props };
}

describe('SoftwareUpdateModal', () => {
  it.each([
    // phase, title, figure, buttons, active step
    ['available', 'New version available', null, ['Close', 'Later', 'Update now'], null],
    ['downloading', 'Updating to v2.0.0', '42%', [], 'Downloading'],
    ['installing', 'Updating to v2.0.0', '—', [], 'Installing'],
    ['error', 'Something went wrong', null, ['Close', 'Dismiss', 'Try again'], null],
  ] as const)('%s: %s', (phase, title, figure, buttons, step) => {
    const { dialog } = renderSelfUpdate(phase, 42);
    expect(within(dialog).getByRole('heading').textContent).toBe(title);
    expect(
      within(dialog)
        .queryAllByRole('button')
        .map((b) => b.getAttribute('aria-label') ?? b.textContent?.trim()),
    ).toEqual(buttons);
    const bar = within(dialog).queryByRole('progressbar', { name: 'Update progress' });
    if (figure === null) {
      expect(bar).toBeNull();
    } else {
      expect(within(dialog).getByText(figure)).toBeInTheDocument();
      expect(bar?.getAttribute('aria-valuenow')).toBe(phase === 'downloading' ? '42' : null);
      expect(dialog.querySelector('.kelu-update-step--active')?.textContent).toContain(step);
    }
  });

  it('cannot be closed while busy, and is dismissed with Escape otherwise', async () => {
    const busy = renderSelfUpdate('downloading', 10);
    await userEvent.keyboard('{Escape}');
    expect(busy.onDismiss).not.toHaveBeenCalled();
    cleanup();
    const idle = renderSelfUpdate('available');
    await userEvent.keyboard('{Escape}');
    expect(idle.onDismiss).toHaveBeenCalledTimes(1);
  });
});

describe('InstallerDownloadModal', () => {
  const release = { version: '2.0.0', description: 'Notes.' } as never;
  it.each([
    ['available', 'Version 2.0.0 is available', 0, ['Close', 'Later', 'Download'], null],
    ['downloading', 'Downloading v2.0.0', 0, [], null],
    ['downloading', 'Downloading v2.0.0', 30, [], '30'],
    ['error', 'Download failed', 0, ['Close', 'Later', 'Retry'], null],
    ['done', 'Download complete', 0, ['Close', 'Done'], null],
  ] as const)('%s at %i%%: %s', (phase, title, progress, buttons, valueNow) => {
    const onDismiss = vi.fn();
    render(
      <InstallerDownloadModal
        isOpen
        release={release}
        currentVersion="1.0.7"
        downloadUrl="https://example.test/setup.bin"
        phase={phase as ReleasePhase}
        progress={progress}
        errorMessage={null}
        savedFilePath={null}
        onDismiss={onDismiss}
        onDownload={vi.fn()}
      />,
    );
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe(title);
    expect(
      within(dialog)
        .queryAllByRole('button')
        .map((b) => b.getAttribute('aria-label') ?? b.textContent?.trim()),
    ).toEqual(buttons);
    const bar = within(dialog).queryByRole('progressbar', { name: 'Download progress' });
    if (phase === 'downloading') expect(bar?.getAttribute('aria-valuenow') ?? null).toBe(valueNow);
    else expect(bar).toBeNull();
  });
});
