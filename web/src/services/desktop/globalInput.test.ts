// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../bridge/fakeShellForTests';
import { captureHotkey, capturePushToTalk, clearPushToTalk, SHELL_UNAVAILABLE, storedHotkey, storedPushToTalk } from './bindingCapture';
import { reloadAntiCheatForTests } from './bindingStore';
import { acceleratorOf, bindingLabel } from './bindingText';
import { applyBindings, hidConnected, hidState, resetGlobalInput, startGlobalInput, subscribeHidState } from './globalInput';
import { noteGlobalInputReady, type GlobalInputHost } from './inputState';

let shell: FakeShell;
let call = false;
let pttMode = false;
let sharing = false;
const changed = new Set<() => void>();
const host = {
  holdPushToTalk: vi.fn(),
  releasePushToTalk: vi.fn(),
  toggleMute: vi.fn(),
  toggleDeafen: vi.fn(),
  notice: vi.fn(),
  callActive: () => call,
  pushToTalkMode: () => pttMode,
  sharingScreen: () => sharing,
  stopScreenShare: vi.fn(),
  subscribe: (listener: () => void) => {
    changed.add(listener);
    return () => void changed.delete(listener);
  },
} satisfies GlobalInputHost;
const tellChange = () => changed.forEach((listener) => listener());

const flush = () => vi.advanceTimersByTimeAsync(0);
const events = () => shell.emitted.map(({ event, payload }) => [event, payload]);
const press = (code: string, modifiers: Partial<Record<'ctrlKey' | 'shiftKey' | 'altKey' | 'metaKey', boolean>> = {}) => {
  const event = new KeyboardEvent('keydown', { code, cancelable: true, bubbles: true, ...modifiers });
  document.body.dispatchEvent(event);
  return event;
};
const settled = <T>(promise: Promise<T>) => {
  const state: { value?: T; error?: string } = {};
  promise.then(
    (value) => void (state.value = value),
    (error: Error) => void (state.error = error.message),
  );
  return state;
};

beforeAll(async () => {
  vi.useFakeTimers();
  shell = installFakeShell();
  await startGlobalInput(host);
  vi.useRealTimers();
});

beforeEach(async () => {
  vi.useFakeTimers();
  localStorage.clear();
  reloadAntiCheatForTests();
  noteGlobalInputReady(null);
  call = false;
  pttMode = false;
  resetGlobalInput();
  await flush();
  shell.emitted.splice(0);
  vi.clearAllMocks();
});

afterEach(() => vi.useRealTimers());

describe('binding texts', () => {
  it.each([
    [{ code: 'F5', ctrlKey: true, shiftKey: true }, 'A:Control+Shift+F5'],
    [{ code: 'KeyQ', altKey: true, metaKey: true }, 'A:Alt+Super+Q'],
    [{ code: 'Digit7' }, 'A:7'],
    [{ code: 'ArrowLeft', shiftKey: true }, 'A:Shift+Left'],
    [{ code: 'Backslash' }, 'A:\\'],
    [{ code: 'F24' }, 'A:F24'],
    [{ code: 'F25' }, null],
    [{ code: 'ShiftLeft', shiftKey: true }, null],
    [{ code: 'OSRight' }, null],
    [{ code: 'IntlRo' }, null],
  ])('the key %o is %s', (key, binding) => {
    expect(acceleratorOf({ ctrlKey: false, shiftKey: false, altKey: false, metaKey: false, ...key })).toBe(binding);
  });

  it.each([
    ['', 'Не задано'],
    ['A:Control+Shift+F5', 'Ctrl + Shift + F5'],
    ['A:Super+Alt+Space', 'Win + Alt + Пробел'],
    ['A:Control+Up', 'Ctrl + ↑'],
    ['H:1:045e:028e:0a1b2c3d:0.1:b3:Пульт', 'Пульт · кнопка 3'],
    ['H:1:045e:028e:0a1b2c3d:0.2:h1l', 'Контроллер · крестовина 1 влево'],
    ['H:1:045e:028e:0a1b2c3d:0.1:h2d', 'Контроллер · крестовина вниз'],
    ['H:1:045E:028e:0a1b2c3d:0.1:b3', 'Кнопка контроллера'],
    ['B:Middle', 'Мышь: средняя'],
    ['B:Unknown(2)', 'Мышь: боковая 2'],
    ['B:Extra', 'Мышь: Extra'],
    ['K:F13', 'F13'],
  ])('%s is shown as "%s"', (binding, label) => {
    expect(bindingLabel(binding)).toBe(label);
  });
});

describe('capturing a hotkey', () => {
  it('a lone modifier captures nothing; Ctrl+Shift+F5 becomes "A:Control+Shift+F5", stored and sent', async () => {
    const capture = settled(captureHotkey('mute'));
    await flush();
    expect(events()).toEqual([['hid-input-want', { capture: true, call: false }], ['hotkey-capture-mute', undefined]]);
    expect(press('ShiftLeft', { shiftKey: true }).defaultPrevented).toBe(false);
    await flush();
    expect(capture).toEqual({});
    expect(press('F5', { ctrlKey: true, shiftKey: true }).defaultPrevented).toBe(true);
    await flush();
    expect(capture).toEqual({ value: 'A:Control+Shift+F5' });
    expect(storedHotkey('mute')).toBe('A:Control+Shift+F5');
    expect(events().slice(2)).toEqual([
      ['hotkey-set-mute', 'A:Control+Shift+F5'],
      ['hotkey-capture-cancel', undefined],
      ['hid-input-want', { capture: false, call: false }],
    ]);
    expect(shell.listening('hotkey-captured-mute')).toBe(0);
  });

  it('8000 ms without a key rejects "timeout", emits "hotkey-capture-cancel" and leaves nothing listening', async () => {
    const capture = settled(captureHotkey('deafen'));
    await vi.advanceTimersByTimeAsync(7999);
    expect(capture).toEqual({});
    await vi.advanceTimersByTimeAsync(1);
    expect(capture).toEqual({ error: 'timeout' });
    expect(events()).toContainEqual(['hotkey-capture-cancel', undefined]);
    expect(shell.listening('hotkey-captured-deafen')).toBe(0);
    press('KeyA');
    expect(storedHotkey('deafen')).toBe('');
  });

  it('the shell’s capture gives a mouse or controller binding; other texts are not bindings of this kind', async () => {
    const capture = settled(captureHotkey('deafen'));
    await flush();
    shell.fire('hotkey-captured-deafen', 'K:F13');
    shell.fire('hotkey-captured-deafen', 42);
    await flush();
    expect(capture).toEqual({});
    shell.fire('hotkey-captured-deafen', 'B:Unknown(1)');
    await flush();
    expect([capture, storedHotkey('deafen')]).toEqual([{ value: 'B:Unknown(1)' }, 'B:Unknown(1)']);
    expect(events()).toContainEqual(['hotkey-set-deafen', 'B:Unknown(1)']);
  });

  it('a second capture cancels the first, and a failed start reports the missing shell', async () => {
    const first = settled(captureHotkey('mute'));
    const second = settled(captureHotkey('deafen'));
    await flush();
    expect(first).toEqual({ error: 'cancelled' });
    shell.fire('hotkey-captured-mute', 'B:Middle');
    await flush();
    expect([storedHotkey('mute'), second]).toEqual(['', {}]);

    const internals = window.__QUORIN_INTERNALS__;
    window.__QUORIN_INTERNALS__ = { invoke: async () => undefined, listen: async () => () => undefined, emit: async () => Promise.reject(new Error('gone')) };
    const broken = settled(captureHotkey('mute'));
    await flush();
    expect(broken).toEqual({ error: SHELL_UNAVAILABLE });
    delete window.__QUORIN_INTERNALS__;
    await expect(captureHotkey('mute')).rejects.toThrow(SHELL_UNAVAILABLE);
    window.__QUORIN_INTERNALS__ = internals;
  });
});

describe('capturing push-to-talk', () => {
  it('the shell’s capture is kept as installed and the system shortcut cleared', async () => {
    const capture = settled(capturePushToTalk());
    await flush();
    expect(events()).toContainEqual(['ptt-capture-start', undefined]);
    shell.fire('ptt-captured', 'K:CapsLock');
    await flush();
    expect([capture, storedPushToTalk()]).toEqual([{ value: 'K:CapsLock' }, 'K:CapsLock']);
    expect(events()).toContainEqual(['ptt-set-accel', '']);
    expect(host.notice).not.toHaveBeenCalled();
  });

  it('a key the shell stays silent about is set as a system shortcut after 500 ms, with the notice', async () => {
    const capture = settled(capturePushToTalk());
    await flush();
    press('KeyV', { altKey: true });
    press('KeyB');
    await vi.advanceTimersByTimeAsync(499);
    expect(capture).toEqual({});
    await vi.advanceTimersByTimeAsync(1);
    expect(capture).toEqual({ value: 'A:Alt+V' });
    expect(events()).toContainEqual(['ptt-set-accel', 'A:Alt+V']);
    expect(host.notice).toHaveBeenCalledWith(
      'ptt-accel-fallback',
      'Рация',
      'Alt + V — задана системным способом: перехват ввода не работает, и в игру эта клавиша доходить не будет.',
      'Настройки',
    );
  });

  it('a capture window that lost focus ends the capture "unfocused"', async () => {
    const capture = settled(capturePushToTalk());
    await flush();
    shell.fire('hotkey-capture-aborted');
    await flush();
    expect(capture).toEqual({ error: 'unfocused' });
    expect(storedPushToTalk()).toBe('');
  });

  it('with global input down only the page’s keys are captured, without the shell’s capture', async () => {
    shell.fire('global-input-ready', false);
    expect(host.notice).toHaveBeenCalledWith('global-input-down', 'Горячие клавиши', expect.stringContaining('не встал'), 'Настройки');
    expect(host.releasePushToTalk).toHaveBeenCalled();
    const capture = settled(capturePushToTalk());
    await flush();
    press('F8');
    await flush();
    expect(capture).toEqual({ value: 'A:F8' });
    expect(events().map(([event]) => event)).not.toContain('ptt-capture-start');
    expect(events()).toContainEqual(['ptt-set-accel', 'A:F8']);
  });

  it('clearing push-to-talk cancels its capture, lets go of it and clears both of the shell’s forms', async () => {
    localStorage.setItem('quoval_ptt_desktop', 'K:CapsLock');
    const capture = settled(capturePushToTalk());
    await flush();
    clearPushToTalk();
    await flush();
    expect([capture, storedPushToTalk()]).toEqual([{ error: 'cancelled' }, '']);
    expect(host.releasePushToTalk).toHaveBeenCalled();
    expect(events()).toEqual(expect.arrayContaining([['ptt-set-binding', ''], ['ptt-set-accel', '']]));
  });
});

describe('handing the bindings to the shell', () => {
  it('sends each stored binding by its form, then asks for the controllers', async () => {
    localStorage.setItem('quoval_ptt_desktop', 'B:Unknown(1)');
    localStorage.setItem('quoval_mute_desktop', 'A:Control+M');
    await applyBindings();
    expect(events()).toEqual([
      ['enable-global-input', undefined],
      ['ptt-set-binding', 'B:Unknown(1)'],
      ['hotkey-set-mute', 'A:Control+M'],
      ['hotkey-set-deafen', ''],
      ['hid-state-query', undefined],
      ['hid-input-want', { capture: false, call: false }],
    ]);
  });

  it('anti-cheat mode removes "B:Middle" with its notice and keeps key bindings, without raw input', async () => {
    localStorage.setItem('quoval_anticheat', '1');
    reloadAntiCheatForTests();
    localStorage.setItem('quoval_ptt_desktop', 'B:Middle');
    localStorage.setItem('quoval_mute_desktop', 'A:Control+M');
    await applyBindings();
    expect(storedPushToTalk()).toBe('');
    expect(host.notice).toHaveBeenCalledWith('hotkey-unusable:ptt', 'Горячие клавиши', 'Рация: в режиме античита работают только клавиши — задайте заново.', 'Настройки');
    expect(events()).toEqual([
      ['ptt-set-binding', ''],
      ['hotkey-set-mute', 'A:Control+M'],
      ['hotkey-set-deafen', ''],
    ]);
  });

  it('a newer run stops an older one halfway', async () => {
    localStorage.setItem('quoval_mute_desktop', 'A:Control+M');
    const older = applyBindings();
    const newer = applyBindings();
    await Promise.all([older, newer]);
    expect(events().filter(([event]) => event === 'hotkey-set-mute')).toEqual([['hotkey-set-mute', 'A:Control+M']]);
  });

  it('a "hotkey-register-failed" for an older binding is ignored; for the stored one it removes it', () => {
    localStorage.setItem('quoval_mute_desktop', 'A:Control+M');
    shell.fire('hotkey-register-failed', ['mute', 'A:Control+K']);
    shell.fire('hotkey-register-failed', ['joystick', 'A:Control+M']);
    shell.fire('hotkey-register-failed', 'mute');
    expect([storedHotkey('mute'), host.notice.mock.calls.length]).toEqual(['A:Control+M', 0]);
    shell.fire('hotkey-register-failed', ['mute', 'A:Control+M']);
    expect(storedHotkey('mute')).toBe('');
    expect(host.notice).toHaveBeenCalledWith('hotkey-failed:mute', 'Горячие клавиши', 'Микрофон: клавиша занята другой программой. Выберите другую.', 'Настройки');
  });

  it('sign-out clears every binding in the shell and turns controller listening off', async () => {
    resetGlobalInput();
    await flush();
    expect(events()).toEqual([
      ['ptt-set-binding', ''],
      ['ptt-set-accel', ''],
      ['hotkey-set-mute', ''],
      ['hotkey-set-deafen', ''],
      ['hotkey-capture-cancel', undefined],
      ['hid-input-want', { capture: false, call: false }],
    ]);
  });
});

describe('the shell’s input events', () => {
  it('push-to-talk, mute, deafen and the tray’s stop reach the call', () => {
    shell.fire('ptt', true);
    shell.fire('ptt', false);
    shell.fire('hotkey-mute');
    shell.fire('hotkey-deafen');
    shell.fire('tray-stop-screen-share');
    expect(host.holdPushToTalk.mock.calls).toEqual([[true], [false]]);
    expect([host.toggleMute.mock.calls.length, host.toggleDeafen.mock.calls.length, host.stopScreenShare.mock.calls.length]).toEqual([1, 1, 1]);
  });

  it('the tray hears the sharing flag on every change', () => {
    sharing = true;
    tellChange();
    tellChange();
    sharing = false;
    tellChange();
    expect(events().filter(([event]) => event === 'tray-screen-share')).toEqual([
      ['tray-screen-share', true],
      ['tray-screen-share', false],
    ]);
  });

  it('controller listening is wanted in a call with a controller binding, and said once per change', async () => {
    localStorage.setItem('quoval_ptt_desktop', 'H:1:045e:028e:0a1b2c3d:0.1:b3');
    call = true;
    tellChange();
    await flush();
    expect(events()).toEqual([]);
    pttMode = true;
    tellChange();
    tellChange();
    await flush();
    expect(events()).toEqual([['hid-input-want', { capture: false, call: true }]]);
  });

  it('a controller state is taken only whole; entries that are not bindings are dropped', () => {
    const heard = vi.fn();
    const stop = subscribeHidState(heard);
    shell.fire('hid-state', { ready: 'yes', armed: true, bindings: [] });
    expect(heard).not.toHaveBeenCalled();
    const pad = 'H:1:045e:028e:0a1b2c3d:0.1:b3';
    shell.fire('hid-state', { ready: true, armed: true, bindings: [{ binding: pad, connected: true }, { binding: 7, connected: true }, { binding: 'H:x' }] });
    expect(hidState()).toEqual({ ready: true, armed: true, bindings: [{ binding: pad, connected: true }] });
    expect(heard).toHaveBeenCalledTimes(1);
    expect([hidConnected(hidState(), pad), hidConnected(hidState(), 'H:1:045e:028e:0a1b2c3d:0.1:b4'), hidConnected(hidState(), 'A:F5')]).toEqual([true, null, null]);
    stop();
  });

  it.each([
    ['B:Unknown(2)', 4, true],
    ['B:Unknown(2)', 3, false],
    ['B:Middle', 1, true],
    ['', 1, false],
  ])('with "%s" bound, a press of button %i is kept from the page: %s', (binding, button, kept) => {
    localStorage.setItem('quoval_deafen_desktop', binding);
    history.pushState(null, '', '/second');
    const event = new MouseEvent('mousedown', { button, cancelable: true, bubbles: true });
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(kept);
  });
});
