import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useVoice } from '../../../store/voice';
import { QuickAudioMenu } from './QuickAudioMenu';

const anchor = { left: 10, top: 600, width: 260, height: 52 };

async function open(kind: 'input' | 'output', onClose = vi.fn(), onOpenSettings = vi.fn()) {
  const trigger = document.createElement('button');
  document.body.append(trigger);
  render(<QuickAudioMenu kind={kind} anchor={anchor} trigger={trigger} onClose={onClose} onOpenSettings={onOpenSettings} />);
  await act(async () => undefined);
  return { trigger, onClose, onOpenSettings };
}

beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal('ResizeObserver', class { observe() {} disconnect() {} });
  vi.stubGlobal('navigator', {
    ...navigator,
    mediaDevices: {
      enumerateDevices: async () => [
        { deviceId: 'default', kind: 'audioinput', label: 'Системный микрофон' },
        { deviceId: 'usb', kind: 'audioinput', label: 'USB-микрофон' },
      ],
      addEventListener: () => undefined,
      removeEventListener: () => undefined,
    },
  });
});
const initialVoice = useVoice.getState();
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  useVoice.setState(initialVoice, true);
});

describe('quick audio menu', () => {
  it('opens on its first item, moves with the arrows and picks a microphone from the device flyout', async () => {
    await open('input');
    const device = screen.getByRole('menuitem', { name: /Устройство ввода/ });
    expect(document.activeElement).toBe(device);
    expect(device.textContent).toContain('Системный микрофон');
    fireEvent.keyDown(device, { key: 'ArrowUp' });
    expect(document.activeElement).toBe(screen.getByRole('menuitem', { name: 'Настройки голоса' }));
    fireEvent.keyDown(device, { key: 'ArrowRight' });
    fireEvent.click(screen.getByRole('menuitemradio', { name: 'USB-микрофон' }));
    expect(localStorage.getItem('quoval_input_device')).toBe('usb');
    expect(screen.getByRole('menuitem', { name: /Устройство ввода/ }).textContent).toContain('USB-микрофон');
  });

  it('switches push-to-talk and the profile, and leads to the voice settings', async () => {
    const { onClose, onOpenSettings } = await open('input');
    const before = useVoice.getState().inputMode;
    fireEvent.click(screen.getByRole('menuitemcheckbox', { name: 'Режим рации' }));
    expect(useVoice.getState().inputMode).not.toBe(before);
    fireEvent.click(screen.getByRole('menuitem', { name: /Профиль ввода/ }));
    fireEvent.click(screen.getByRole('menuitemradio', { name: 'Студия' }));
    expect(useVoice.getState()).toMatchObject({ denoiser: 'off', gateOn: false, agc: false });
    fireEvent.click(screen.getByRole('menuitem', { name: 'Настройки голоса' }));
    expect([onClose.mock.calls.length, onOpenSettings.mock.calls.length]).toEqual([1, 1]);
  });

  it('opened from a call carries its theme and adds the output device, the volume and deafening', async () => {
    const surface = document.createElement('div');
    surface.dataset.тема = 'light';
    surface.innerHTML = '<section class="call-stage"><button>caret</button></section>';
    document.body.append(surface);
    const trigger = surface.querySelector('button')!;
    const deafen = vi.fn();
    useVoice.setState({ connected: true });
    render(<QuickAudioMenu kind="input" anchor={anchor} trigger={trigger} onClose={vi.fn()} onOpenSettings={vi.fn()} оглушить={deafen} />);
    await act(async () => undefined);
    const menu = screen.getByRole('menu', { name: 'Настройки микрофона' });
    expect([menu.dataset.звонок, menu.dataset.тема]).toEqual(['', 'light']);
    expect(screen.getByRole('menuitem', { name: /Устройство вывода/ })).toBeTruthy();
    expect(screen.getAllByRole('slider')).toHaveLength(2);
    fireEvent.click(screen.getByRole('menuitemcheckbox', { name: 'Откл. звук' }));
    expect(deafen).toHaveBeenCalledTimes(1);
    useVoice.setState({ connected: false });
    surface.remove();
  });

  it('in a call shows the live microphone and meters the gate against its threshold', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance', 'Date'] });
    vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    window.dispatchEvent(new Event('focus'));
    let level = 0.01;
    useVoice.setState({ connected: true, gateOn: true, gateAuto: false, gateThreshold: -45, micInputLabel: () => 'Гарнитура (живая)', micGateLevel: () => level });
    await open('input');
    expect(screen.getByRole('menuitem', { name: /Устройство ввода/ }).textContent).toContain('Гарнитура (живая)');
    const meter = screen.getByRole('meter', { name: 'Входная чувствительность' });
    act(() => vi.advanceTimersByTime(50));
    expect([meter.getAttribute('aria-valuenow'), meter.hasAttribute('data-в-эфир')]).toEqual(['-40', true]);
    level = 0.001;
    act(() => vi.advanceTimersByTime(50));
    expect([meter.getAttribute('aria-valuenow'), meter.hasAttribute('data-в-эфир')]).toEqual(['-60', false]);
    act(() => useVoice.setState({ gateOn: false }));
    level = 0.5;
    act(() => vi.advanceTimersByTime(50));
    expect(meter.hasAttribute('data-в-эфир')).toBe(false);
  });

  it('opened outside a call has no call rows', async () => {
    await open('input');
    expect(screen.getByRole('menu', { name: 'Настройки микрофона' }).dataset.звонок).toBeUndefined();
    expect(screen.queryByRole('menuitem', { name: /Устройство вывода/ })).toBeNull();
    expect(screen.queryByRole('menuitemcheckbox', { name: 'Откл. звук' })).toBeNull();
    expect(screen.queryByRole('meter')).toBeNull();
  });

  it('the sound menu sets the volume, and Escape closes it back to its caret', async () => {
    const { trigger, onClose } = await open('output');
    expect(screen.queryByRole('menuitem', { name: /Профиль ввода/ })).toBeNull();
    fireEvent.change(screen.getByRole('slider'), { target: { value: '150' } });
    expect(useVoice.getState().outputVolume).toBe(1.5);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).toHaveBeenCalled();
    expect(document.activeElement).toBe(trigger);
  });
});
