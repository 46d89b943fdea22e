// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fakeShellForTests';
import { emitQuietly, invoke, isDesktopShell, isMainWindow, listen, openChannel, refusalText, shellCommands, shellEvents } from './nativeBridge';
import { isPhoneHost } from './phoneHost';
import { pendingNativeCalls, raceNativeStep, trackNativeCall } from './nativeSteps';

afterEach(() => {
  window.__fakeShell?.remove();
  delete window.ReactNativeWebView;
  vi.useRealTimers();
});

describe('where the page runs', () => {
  it('a plain browser has no shell: every accessor answers absent and nothing is invoked', async () => {
    expect([isDesktopShell(), isMainWindow(), shellCommands(), shellEvents(), openChannel(() => undefined)]).toEqual([false, false, null, null, null]);
    emitQuietly('ui-ready');
    await expect(invoke('diagnose')).rejects.toThrow('not in the shell');
  });

  it('the phone host is no desktop shell', () => {
    window.ReactNativeWebView = { postMessage: () => undefined };
    expect([isPhoneHost(), isDesktopShell()]).toEqual([true, false]);
  });

  it.each([
    ['main', true],
    ['login', false],
  ])('a shell window labelled %s is the main window: %s', (label, main) => {
    installFakeShell({ label });
    expect([isDesktopShell(), isMainWindow()]).toEqual([true, main]);
  });

  it('a bridge whose window interface throws is a shell but not the main window', () => {
    installFakeShell();
    Object.defineProperty(window.__QUORIN_INTERNALS__, 'window', {
      get() {
        throw new Error('gone');
      },
    });
    expect([isDesktopShell(), isMainWindow()]).toEqual([true, false]);
  });

  it('a page that outlives its bridge sees it gone at the next call', () => {
    const shell = installFakeShell();
    expect(shellCommands()).not.toBeNull();
    shell.remove();
    expect(shellCommands()).toBeNull();
  });
});

describe('commands, events and channels', () => {
  it('an unknown command rejects with the shell text, read back as text', async () => {
    installFakeShell();
    const refusal = await invoke('managed_update_check').catch(refusalText);
    expect(refusal).toBe('Command managed_update_check not found');
    expect(refusalText(new Error('QUOVAL_SAVE_REFUSED:directory'))).toBe('QUOVAL_SAVE_REFUSED:directory');
  });

  it('scripted replies answer commands, and the calls are recorded with their arguments', async () => {
    const shell = installFakeShell({ replies: { screen_capture_supported: { value: true }, native_voice_stop: { refusal: 'NATIVE_VOICE_PHYSICAL_UNCONFIRMED' } } });
    shell.reply('spellcheck_word', (args) => ({ available: true, misspelled: (args as { word: string }).word === 'првиет', suggestions: [] }));
    expect(await shellCommands()?.invoke('screen_capture_supported')).toBe(true);
    await expect(invoke('native_voice_stop', { session: 3 })).rejects.toBe('NATIVE_VOICE_PHYSICAL_UNCONFIRMED');
    expect(await invoke('spellcheck_word', { word: 'првиет', langs: ['ru'] })).toMatchObject({ misspelled: true });
    expect(shell.calls.map((call) => call.command)).toEqual(['screen_capture_supported', 'native_voice_stop', 'spellcheck_word']);
  });

  it('a native event reaches its listeners until they unlisten; an emitted event may be answered', async () => {
    const shell = installFakeShell({ answers: { 'hid-state-query': ['hid-state', { ready: true, armed: false, bindings: [] }] } });
    const heard: unknown[] = [];
    const off = await shellEvents()!.listen('hid-state', (payload) => heard.push(payload));
    shell.fire('hid-state', { ready: false, armed: false, bindings: [] });
    await shellEvents()!.emit('hid-state-query');
    await vi.waitFor(() => expect(heard).toHaveLength(2));
    off();
    shell.fire('hid-state', null);
    expect([heard.length, shell.listening('hid-state'), shell.emitted]).toEqual([2, 0, [{ event: 'hid-state-query', payload: undefined }]]);
  });

  it('a channel handed to a command receives what native code pushes into it, in order', async () => {
    const shell = installFakeShell({ replies: { screen_audio_start: { value: null } } });
    const messages: unknown[] = [];
    const stream = openChannel((message) => messages.push(message))!;
    await invoke('screen_audio_start', { stream, requestId: 'r1' });
    shell.push(stream.id, { seq: 1 });
    shell.push(stream.id, new ArrayBuffer(4));
    expect(messages).toEqual([{ seq: 1 }, new ArrayBuffer(4)]);
    expect(shell.calls[0].args).toMatchObject({ stream: { id: stream.id } });
    expect(JSON.parse(JSON.stringify(shell.calls[0].args))).toEqual({ stream: `__CHANNEL__:${stream.id}`, requestId: 'r1' });
  });
});

describe('bounded native steps', () => {
  const never = new Promise<never>(() => undefined);

  it('times out with the label and the limit, and the timer is cleared when the step settles', async () => {
    vi.useFakeTimers();
    const late = raceNativeStep(never, never, 5000, 'воркер кадров');
    const caught = late.catch((error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(5000);
    expect(await caught).toBe('воркер кадров: не ответило за 5000 мс');
    await expect(raceNativeStep(Promise.resolve([1280, 720]), never, 5000, 'захват')).resolves.toEqual([1280, 720]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it.each([
    ['resolves', () => Promise.resolve()],
    ['rejects', () => Promise.reject(new Error('stopped'))],
  ])('a cancellation that %s first ends the step as an abort', async (_how, cancelled) => {
    const error = await raceNativeStep(never, cancelled(), 5000, 'захват').catch((reason: unknown) => reason as DOMException);
    expect([error.name, error.message]).toEqual(['AbortError', 'запуск захвата отменён']);
  });

  it('a tracked call leaves the set of calls in flight whether it resolves or rejects', async () => {
    let finish!: () => void;
    let fail!: (error: Error) => void;
    const stop = trackNativeCall(new Promise<void>((resolve) => (finish = resolve)));
    const start = trackNativeCall(new Promise<void>((_resolve, reject) => (fail = reject)));
    expect(pendingNativeCalls()).toEqual([stop, start]);
    finish();
    fail(new Error('refused'));
    await Promise.allSettled([stop, start]);
    expect(pendingNativeCalls()).toEqual([]);
  });
});

describe('names', () => {
  // Checked by the type check: each marked line must fail to compile.
  it('listening and emitting take only names of their own table', async () => {
    const shell = installFakeShell();
    // @ts-expect-error a name outside the table does not compile
    await listen('no-such-event', () => undefined);
    // @ts-expect-error a native-to-page event is not the page's to emit
    emitQuietly('app-token');
    expect(shell.listening('no-such-event')).toBe(1);
  });
});
