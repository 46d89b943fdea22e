// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useApp } from '../../store';
import { useVoice } from '../../store/voice';
import { SiteUpdateButton } from './SiteUpdateButton';
import { useSiteUpdate, watchSiteUpdate } from './siteUpdate';

const applied = vi.hoisted(() => ({ calls: [] as Array<(() => boolean) | undefined>, fail: false }));
vi.mock('../../services/push/workerRegistration', () => ({
  WORKER_UPDATE_EVENT: 'quoval:sw-update',
  applyWorkerUpdate: async (check?: () => boolean) => {
    applied.calls.push(check);
    if (applied.fail) throw new Error('no worker');
    return true;
  },
}));

let visibility: DocumentVisibilityState = 'visible';
const setVisibility = (next: DocumentVisibilityState) => {
  visibility = next;
  document.dispatchEvent(new Event('visibilitychange'));
};
const newVersion = () => window.dispatchEvent(new Event('quoval:sw-update'));

beforeEach(() => {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => visibility });
  visibility = 'visible';
  applied.calls = [];
  applied.fail = false;
});

afterEach(() => {
  cleanup();
  useSiteUpdate.setState({ waiting: false, deferred: false });
  useVoice.setState({ connected: false });
  useApp.setState({ drafts: {} });
});

describe('a new site version in a browser', () => {
  it('reloads unnoticed when the page is hidden, and asks the same again when the worker takes over', async () => {
    const stop = watchSiteUpdate();
    newVersion();
    expect(useSiteUpdate.getState().waiting).toBe(true);
    expect(applied.calls).toHaveLength(0);
    setVisibility('hidden');
    expect(applied.calls).toHaveLength(1);
    expect(applied.calls[0]?.()).toBe(true);
    // The check is asked again later: a call started meanwhile keeps the version waiting.
    useVoice.setState({ connected: true });
    expect(applied.calls[0]?.()).toBe(false);
    stop();
  });

  it.each([
    ['a call', () => useVoice.setState({ connected: true })],
    ['an unsent draft', () => useApp.setState({ drafts: { c1: 'почти дописал' } })],
  ])('waits while there is %s', (_, arrange) => {
    const stop = watchSiteUpdate();
    arrange();
    visibility = 'hidden';
    newVersion();
    setVisibility('visible');
    setVisibility('hidden');
    expect(applied.calls).toHaveLength(0);
    expect(useSiteUpdate.getState().waiting).toBe(true);
    stop();
  });

  it('keeps the banner when the reload fails', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    applied.fail = true;
    const stop = watchSiteUpdate();
    visibility = 'hidden';
    await act(async () => newVersion());
    expect(warn).toHaveBeenCalledWith('Не удалось применить обновление сайта', expect.any(Error));
    expect(useSiteUpdate.getState().waiting).toBe(true);
    stop();
    warn.mockRestore();
  });
});

describe('the site update button', () => {
  let stop = () => undefined as void;
  beforeEach(() => {
    stop = watchSiteUpdate();
  });
  afterEach(() => stop());
  const openBanner = () => fireEvent.click(screen.getByRole('button', { name: 'Обновление сайта' }));

  it('shows nothing until a version waits, then reloads on the user\'s word', async () => {
    render(<SiteUpdateButton />);
    expect(screen.queryByRole('button', { name: 'Обновление сайта' })).toBeNull();
    act(() => newVersion());
    openBanner();
    expect(screen.getByText('Перезагрузите страницу, чтобы взять свежую версию')).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByText('Перезагрузить')));
    expect(applied.calls).toEqual([undefined]);
  });

  it('asks during a call and reloads once the call ends, unless the wait is called off', async () => {
    useVoice.setState({ connected: true });
    render(<SiteUpdateButton />);
    act(() => newVersion());
    openBanner();
    fireEvent.click(screen.getByText('Перезагрузить'));
    expect(screen.getByRole('alertdialog', { name: 'Перезагрузить страницу?' }).textContent).toContain('Перезагрузка прервёт звонок');
    fireEvent.click(screen.getByText('После звонка'));
    expect(screen.getByText('Перезагрузим, когда закончится звонок')).toBeTruthy();
    fireEvent.click(screen.getByText('Не перезагружать после звонка'));
    await act(async () => useVoice.setState({ connected: false }));
    expect(applied.calls).toHaveLength(0);
    await act(async () => useVoice.setState({ connected: true }));
    fireEvent.click(screen.getByText('Перезагрузить'));
    fireEvent.click(screen.getByText('После звонка'));
    await act(async () => useVoice.setState({ connected: false }));
    expect(applied.calls).toEqual([undefined]);
  });
});
