// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ATTACHMENT_SECURITY_REFUSAL } from '../../../services/refusals/refusalTexts';
import * as store from '../../../store';
import { DOWNLOAD_TEXTS, phoneHostText, save } from './download';
import { ADDRESS_CHANGED, evidencePath, fetchBackUrl, NOT_EDITABLE, privateDownloadUrl, savedText } from './saveAddresses';
import { resetShellSaves, saveToShell, TEXTS } from './saveToShell';

const SERVICE = 'https://quoval.ru';
const hex = 'ab'.repeat(16);

describe('service addresses', () => {
  it.each([
    [`/uploads/${hex}.f.pdf?e=1`, true],
    [`/uploads/${hex}.webp`, true],
    [`/m/${hex}.webp`, true],
    [`${SERVICE}/m/${hex}.webp`, true],
    [`https://elsewhere.test/m/${hex}.webp`, false],
    [`https://user@quoval.ru/m/${hex}.webp`, false],
    [`/m/${hex}.webp#top`, false],
    [`/uploads/${hex}.png`, false],
    ['/api/me', false],
  ])('%s may be fetched privately: %s', (address, allowed) => {
    expect(privateDownloadUrl(address, SERVICE) !== null).toBe(allowed);
  });

  it.each([
    ['/api/admin/evidence/message/m_1-a/0?t=abc', '/api/admin/evidence/message/m_1-a/0?t=abc'],
    [`${SERVICE}/api/admin/evidence/report/r9/123?t=1`, '/api/admin/evidence/report/r9/123?t=1'],
    ['/api/admin/evidence/report/r9/1234?t=1', null],
    ['/api/admin/evidence/user/r9/1?t=1', null],
    ['/api/admin/evidence/message/r9/1', null],
    [`/api/admin/evidence/message/${'x'.repeat(65)}/1?t=1`, null],
    ['https://elsewhere.test/api/admin/evidence/message/a/1?t=1', null],
  ])('evidence %s reads as %s', (address, path) => {
    expect(evidencePath(address, SERVICE)).toBe(path);
  });

  it('fetches pictures back for the editor from the service, whatever origin the page has', () => {
    expect(String(fetchBackUrl(`/m/${hex}.webp?sig=1`, SERVICE))).toBe(`${SERVICE}/m/${hex}.webp?sig=1`);
    expect(fetchBackUrl(`/uploads/${hex}.f.png`, SERVICE)).toBe(NOT_EDITABLE);
    expect(fetchBackUrl(`/m/${hex}.webp?v=1#x`, SERVICE)).toBe(ADDRESS_CHANGED);
  });

  it.each([
    ['/home/алиса/Загрузки/отчёт.pdf', 'Сохранено: Загрузки/отчёт.pdf'],
    ['C:\\Users\\alisa\\Downloads\\a.txt', 'Сохранено: Downloads\\a.txt'],
  ])('tells %s back', (path, text) => {
    expect(savedText(path)).toBe(text);
  });
});

describe('saving through the shell', () => {
  let reply: () => unknown;
  let calls: { command: string; body: unknown; headers: Record<string, string> }[];
  beforeEach(() => {
    calls = [];
    resetShellSaves();
    (window as unknown as { __QUORIN_INTERNALS__: unknown }).__QUORIN_INTERNALS__ = {
      invoke: (command: string, body: unknown, options: { headers: Record<string, string> }) => {
        calls.push({ command, body, headers: options.headers });
        return reply();
      },
      listen: () => Promise.resolve(() => undefined),
      emit: () => Promise.resolve(),
    };
  });
  afterEach(() => {
    delete (window as unknown as { __QUORIN_INTERNALS__?: unknown }).__QUORIN_INTERNALS__;
  });
  const bytes = new Uint8Array([1, 2, 3]);

  it('hands over the bytes with the name and source headers and tells the saved path', async () => {
    reply = () => Promise.resolve('/home/a/Downloads/отчёт (2).pdf');
    expect(await saveToShell(bytes, 'отчёт.pdf', `/uploads/${hex}.f.pdf?e=9`, SERVICE)).toEqual({ toast: 'Сохранено: Downloads/отчёт (2).pdf' });
    expect(calls).toEqual([{ command: 'save_download', body: bytes, headers: { 'x-quoval-name': encodeURIComponent('отчёт.pdf'), 'x-quoval-source': `${SERVICE}/uploads/${hex}.f.pdf` } }]);
  });

  it.each([
    ['QUOVAL_SAVE_REFUSED:attachment-zone', ATTACHMENT_SECURITY_REFUSAL, false],
    ['QUOVAL_SAVE_BUSY', TEXTS.unprepared, false],
    ['QUOVAL_SAVE_OUTCOME_UNKNOWN:write', TEXTS.unconfirmed, true],
  ])('%s', async (code, text, disables) => {
    reply = () => Promise.reject(code);
    expect(await saveToShell(bytes, 'a', '', SERVICE)).toEqual({ toast: text });
    reply = () => Promise.resolve('/d/a');
    expect(await saveToShell(bytes, 'a', '', SERVICE)).toEqual({ toast: disables ? TEXTS.disabled : 'Сохранено: d/a' });
  });

  it('falls back to the browser where the shell has no such command, and refuses over 40 MiB', async () => {
    reply = () => Promise.reject('Command save_download not found');
    expect(await saveToShell(bytes, 'a', '', SERVICE)).toEqual({ fallback: true });
    expect(await saveToShell(new Uint8Array(40 * 1024 * 1024 + 1), 'a', '', SERVICE)).toEqual({ toast: TEXTS.tooLarge });
  });

  it('one save at a time', async () => {
    let finish: (value: string) => void = () => undefined;
    reply = () => new Promise((resolve) => (finish = resolve));
    const first = saveToShell(bytes, 'a', '', SERVICE);
    expect(await saveToShell(bytes, 'b', '', SERVICE)).toEqual({ toast: TEXTS.busy });
    finish('/d/a');
    expect(await first).toEqual({ toast: 'Сохранено: d/a' });
  });
});

describe('staff evidence in a browser', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    store.useApp.setState({ toasts: [] });
  });
  const evidence = '/api/admin/evidence/report/r1/2?t=x&n=a.pdf';

  it.each([
    [410, DOWNLOAD_TEXTS.evidenceExpired],
    [500, DOWNLOAD_TEXTS.failed],
  ])('an answer %i saves nothing and says why', async (status, text) => {
    const calls: string[] = [];
    vi.stubGlobal('fetch', (input: RequestInfo | URL) => (calls.push(String(input)), Promise.resolve(new Response('{}', { status }))));
    expect(await save(evidence, 'a.pdf', { админ: true })).toBe(false);
    expect(calls).toEqual([evidence]);
    expect(store.useApp.getState().toasts.at(-1)).toMatchObject({ authorName: 'Файл', preview: text });
  });

  it('fetches the bytes through the service client and downloads them', async () => {
    vi.stubGlobal('fetch', () => Promise.resolve(new Response(new Uint8Array([1, 2]), { status: 200 })));
    URL.createObjectURL = vi.fn(() => 'blob:evidence');
    URL.revokeObjectURL = vi.fn();
    const clicked: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(`${this.href} ${this.download}`);
    });
    expect(await save(evidence, 'a.pdf', { админ: true })).toBe(true);
    expect(clicked).toEqual(['blob:evidence a.pdf']);
  });

  it('inside the phone application names the site instead of saving', async () => {
    vi.stubGlobal('fetch', () => Promise.resolve(new Response(new Uint8Array([1]), { status: 200 })));
    window.ReactNativeWebView = { postMessage: () => undefined };
    try {
      expect(await save(evidence, 'a.pdf', { админ: true })).toBe(false);
    } finally {
      delete window.ReactNativeWebView;
    }
    expect(store.useApp.getState().toasts.at(-1)?.preview).toBe(phoneHostText());
    expect(phoneHostText()).toMatch(/^В приложении для Android этот файл пока не сохраняется\. Откройте [^ ]+ в браузере — там он скачается\.$/);
  });

  it('refuses an evidence address off the staff path', async () => {
    const fetchSpy = vi.fn();
    vi.stubGlobal('fetch', fetchSpy);
    expect(await save('/uploads/x.pdf', 'x.pdf', { админ: true })).toBe(false);
    expect(fetchSpy).not.toHaveBeenCalled();
  });
});
