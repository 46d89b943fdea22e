// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../services/bridge/fakeShellForTests';
import { checkForUpdate } from './checkForUpdate';
import { findUpdate } from './updateCheck';
import { readProgress } from './updateStatus';
import { isNewer } from './versionOrder';

let shell: FakeShell;
const status = (over: Record<string, unknown> = {}) => ({ controlVersion: 1, generation: 3, version: '0.9.0', body: 'заметки', phase: 'idle', ...over });

beforeEach(() => {
  shell = installFakeShell();
});

afterEach(() => {
  shell.remove();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('the managed check', () => {
  it.each([
    { name: 'control version 2', answer: status({ controlVersion: 2 }), error: 'managed-update-protocol-unavailable' },
    { name: 'a fractional generation', answer: status({ generation: 1.5 }), error: 'managed-update-protocol-unavailable' },
    { name: 'generation 0 with a version', answer: status({ generation: 0 }), error: 'managed-update-original-unavailable' },
    { name: 'an empty version', answer: status({ version: '' }), error: 'managed-update-original-unavailable' },
    { name: 'a version of 129 characters', answer: status({ version: '1'.repeat(129) }), error: 'managed-update-original-unavailable' },
    { name: 'too many bytes', answer: status({ downloadedBytes: 268_435_457 }), error: 'managed-update-progress-unavailable' },
  ])('refuses $name', async ({ answer, error }) => {
    shell.reply('managed_update_check', { value: answer });
    await expect(checkForUpdate()).rejects.toThrow(error);
  });

  it('reads no update, and an update with its progress', async () => {
    shell.reply('managed_update_check', { value: status({ version: null }) });
    expect(await checkForUpdate()).toBeNull();
    shell.reply('managed_update_check', { value: status({ phase: 'downloading', downloadedBytes: 10, totalBytes: 100 }) });
    const offer = await checkForUpdate();
    expect([offer?.version, offer?.nativePhase, offer?.receivedBytes, offer?.totalBytes]).toEqual(['0.9.0', 'downloading', 10, 100]);
  });

  it('loses the offer when the status names another generation', async () => {
    shell.reply('managed_update_check', { value: status() });
    const offer = await checkForUpdate();
    shell.reply('managed_update_status', { value: status({ generation: 4 }) });
    await expect(offer!.observe!(() => undefined)).rejects.toThrow('managed-update-original-lost');
  });

  it('falls to the stock updater only when the managed command is missing', async () => {
    shell.reply('managed_update_check', { refusal: 'Command managed_update_check not found' });
    shell.reply('plugin:updater|check', { value: { version: '0.9.1', body: 'стоковое', rid: 5 } });
    expect((await checkForUpdate())?.version).toBe('0.9.1');
    shell.reply('managed_update_check', { refusal: 'managed-update-busy' });
    await expect(checkForUpdate()).rejects.toBe('managed-update-busy');
  });
});

describe('progress', () => {
  it.each([
    { bytes: {}, progress: null },
    { bytes: { downloadedBytes: 5, totalBytes: null }, progress: { received: 5, total: null } },
    { bytes: { downloadedBytes: 150, totalBytes: 100 }, progress: { received: 150, total: null } },
    { bytes: { downloadedBytes: 0, totalBytes: 0 }, progress: { received: 0, total: null } },
    { bytes: { downloadedBytes: 268_435_456, totalBytes: 268_435_456 }, progress: { received: 268_435_456, total: 268_435_456 } },
  ])('$bytes gives $progress', ({ bytes, progress }) => {
    expect(readProgress(bytes as never)).toEqual(progress);
  });
});

describe('version order', () => {
  it.each([
    ['0.9.0', '0.8.52', true],
    ['0.8.52', '0.8.52', false],
    ['1', '0.9.9', true],
    ['1.2', '1.2.0', false],
    ['1.2.3-beta+7', '1.2.2', true],
    ['0.10.0', '0.9.0', true],
  ] as const)('%s newer than %s: %s', (candidate, current, newer) => {
    expect(isNewer(candidate, current)).toBe(newer);
  });
});

describe('the manifest when no updater answers', () => {
  const manifest = (body: unknown) => vi.stubGlobal('fetch', vi.fn(async () => new Response(JSON.stringify(body), { status: 200, headers: { 'content-type': 'application/json' } })));

  it('offers a newer version with its notes and only an https installer link', async () => {
    shell.reply('managed_update_check', { refusal: 'Command managed_update_check not found' });
    shell.reply('plugin:updater|check', { refusal: 'updater unavailable' });
    shell.reply('plugin:app|version', { value: '0.8.52' });
    manifest({ version: '0.9.0', notes: 'Быстрее.', url: 'javascript:alert(1)' });
    expect(await findUpdate()).toEqual({ вид: 'вручную', manifest: { version: '0.9.0', notes: 'Быстрее.', url: '/download' } });
  });

  it('offers nothing for the running version or an unreadable manifest', async () => {
    shell.reply('managed_update_check', { refusal: 'managed-update-protocol-unavailable' });
    shell.reply('plugin:app|version', { value: '0.9.0' });
    manifest({ version: '0.9.0' });
    expect(await findUpdate()).toEqual({ вид: 'нет' });
    manifest({ version: 9 });
    expect(await findUpdate()).toEqual({ вид: 'нет' });
  });

  it('gives the updater 10 s before asking the manifest', async () => {
    vi.useFakeTimers();
    try {
      shell.reply('managed_update_check', () => new Promise(() => undefined));
      shell.reply('plugin:app|version', { value: '0.8.52' });
      manifest({ version: '0.9.0' });
      const finding = findUpdate();
      await vi.advanceTimersByTimeAsync(10_000);
      expect((await finding).вид).toBe('вручную');
    } finally {
      vi.useRealTimers();
    }
  });
});
