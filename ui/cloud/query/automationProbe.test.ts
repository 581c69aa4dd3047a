import { afterEach, describe, expect, it } from 'vitest';
import { installAutomationProbe } from './automationProbe';
import { queryClient } from './queryClient';

function driven(webdriver: boolean) {
  Object.defineProperty(navigator, 'webdriver', { configurable: true, get: () => webdriver });
}

afterEach(() => {
  delete window.__keluCloud;
  Reflect.deleteProperty(navigator, 'webdriver');
  queryClient.clear();
});

describe('installAutomationProbe', () => {
  it('installs nothing unless WebDriver drives the page', () => {
    driven(false);
    installAutomationProbe();
    expect(window.__keluCloud).toBeUndefined();
  });

  it('reads the cache and runs the cache edits under WebDriver', () => {
    driven(true);
    installAutomationProbe();
    queryClient.setQueryData(['workspace', 7], { id: 7, projects: [{ id: 1, folders: [{ id: 10 }] }] });
    window.__keluCloud!.edit('renameFolderInCache', 7, 10, 'Renamed');
    expect(window.__keluCloud!.data(['workspace', 7])).toMatchObject({
      projects: [{ folders: [{ id: 10, name: 'Renamed' }] }],
    });
    expect(() => window.__keluCloud!.edit('nothing')).toThrow('no cache edit nothing');
  });
});
