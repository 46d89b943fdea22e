import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useApp } from '../../store/core/useApp';
import { useVoice } from '../../store/voice';
import { VoiceBar } from './VoiceBar';

const initialVoice = useVoice.getState();
const person = (id: string, name: string) => ({ id, name, avatar: null, muted: false, deafened: false, sharing: false, cam: false, srvMuted: false, srvDeafened: false });

function inCall(extra: Partial<ReturnType<typeof useVoice.getState>> = {}) {
  useVoice.setState({ channelId: 'c1', channelName: 'Гостиная', kind: 'channel', guildId: null, connected: true, quality: 'excellent', transport: 'host/udp', rtt: 42, ...extra });
}

beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000, toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance'] });
  vi.stubGlobal('ResizeObserver', class { observe() {} disconnect() {} });
  vi.stubGlobal('MediaStreamTrackProcessor', function () {});
  vi.stubGlobal('MediaStreamTrackGenerator', function () {});
  // A focused page: the meters draw only in the foreground.
  vi.spyOn(document, 'hasFocus').mockReturnValue(true);
  window.dispatchEvent(new Event('focus'));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  useVoice.setState(initialVoice, true);
  useApp.setState({ voiceStates: {}, toasts: [] });
});

const card = () => document.querySelector<HTMLElement>('.voice-card');
const denoise = () => screen.getByRole('button', { name: /^Шумодав/ });
const shortPath = () => screen.getByRole('button', { name: /короткий путь/i });

describe('the voice bar cards', () => {
  it('a hover of 200 ms shows nothing, one of 240 ms shows the card, and the next within 400 ms shows at once', () => {
    inCall({ denoiser: 'rnnoise', gateOn: true, micPath: 'box' });
    render(<VoiceBar />);
    fireEvent.pointerEnter(denoise(), { pointerType: 'mouse' });
    act(() => vi.advanceTimersByTime(200));
    expect(card()).toBeNull();
    act(() => vi.advanceTimersByTime(40));
    expect(card()?.dataset.feature).toBe('denoise');
    expect(card()?.hasAttribute('data-instant')).toBe(false);
    expect(denoise().getAttribute('aria-describedby')).toBe(card()?.id);
    expect(screen.getByRole('tooltip').textContent).toContain('Включено · RNNoise');

    fireEvent.pointerLeave(denoise(), { pointerType: 'mouse' });
    expect(card()).toBeNull();
    act(() => vi.advanceTimersByTime(399));
    fireEvent.pointerEnter(shortPath(), { pointerType: 'mouse' });
    expect(card()?.dataset.feature).toBe('shortpath');
    expect(card()?.hasAttribute('data-instant')).toBe(true);
    expect(card()?.textContent).toContain('Обычный+61 мс');
    expect(card()?.textContent).toContain('Короткий (сейчас)+22 мс');
  });

  it('a hover after the switch gap waits again, and a touch shows no card', () => {
    inCall({ denoiser: 'rnnoise', gateOn: true });
    render(<VoiceBar />);
    fireEvent.pointerEnter(denoise(), { pointerType: 'mouse' });
    act(() => vi.advanceTimersByTime(240));
    fireEvent.pointerLeave(denoise(), { pointerType: 'mouse' });
    act(() => vi.advanceTimersByTime(400));
    fireEvent.pointerEnter(shortPath(), { pointerType: 'mouse' });
    expect(card()).toBeNull();
    fireEvent.pointerLeave(shortPath(), { pointerType: 'mouse' });
    fireEvent.pointerEnter(denoise(), { pointerType: 'touch' });
    act(() => vi.advanceTimersByTime(1000));
    expect(card()).toBeNull();
  });

  it('the short path card goes with its plate', () => {
    inCall({ denoiser: 'off', gateOn: true, micPath: 'graph' });
    render(<VoiceBar />);
    fireEvent.pointerEnter(shortPath(), { pointerType: 'mouse' });
    act(() => vi.advanceTimersByTime(240));
    expect(card()?.textContent).toContain('Не применяется');
    expect(card()?.textContent).toContain('Сейчас не работает на этом устройстве: звук идёт обычным путём, вас слышно.');
    act(() => useVoice.setState({ gateOn: false }));
    expect(screen.queryByRole('button', { name: /короткий путь/i })).toBeNull();
    expect(card()).toBeNull();
  });

  it('the suppression card meters the microphone on frames, or says it is off while muted', () => {
    const room = { in: 0.2, out: 0.5 };
    inCall({ denoiser: 'rnnoise', micInLevel: () => room.in, micOutLevel: () => room.out });
    render(<VoiceBar />);
    fireEvent.pointerEnter(denoise(), { pointerType: 'mouse' });
    act(() => vi.advanceTimersByTime(240));
    act(() => vi.advanceTimersByTime(40));
    const meter = (name: string) => screen.getByRole('meter', { name }).getAttribute('aria-valuenow');
    expect([meter('Микрофон'), meter('Собеседникам')]).toEqual(['64', '100']);
    room.in = 0.1;
    act(() => vi.advanceTimersByTime(100));
    expect(meter('Микрофон')).toBe('32');
    act(() => useVoice.setState({ selfMuted: true }));
    expect(screen.queryByRole('meter')).toBeNull();
    expect(card()?.textContent).toContain('Микрофон выключен');
  });
});

describe('the voice bar state and share', () => {
  it('the state line and the quality button open the quality details and describe the link', () => {
    inCall();
    render(<VoiceBar />);
    const line = screen.getByRole('button', { name: 'Голос подключён. Подробности разговора' });
    expect(line.dataset.tip).toBe('Подробности разговора');
    const quality = screen.getByRole('button', { name: 'Качество связи' });
    expect(quality.dataset.tip).toBe('42\u00a0мс');
    expect(document.getElementById(quality.getAttribute('aria-describedby')!)?.textContent).toBe('Связь отличная, 42 мс');
    fireEvent.click(line);
    expect(quality.getAttribute('aria-expanded')).toBe('true');
    fireEvent.click(quality);
    expect(line.getAttribute('aria-expanded')).toBe('false');
    act(() => useVoice.setState({ reconnecting: true }));
    expect(screen.getByRole('button', { name: 'Качество связи' }).dataset.tip).toBe('Качество связи');
  });

  it('while connecting the state is a live status line', () => {
    inCall({ connected: false, connecting: true });
    render(<VoiceBar />);
    expect(screen.getByText('Подключение…').getAttribute('role')).toBe('status');
    expect(screen.queryByRole('button', { name: /Подробности разговора/ })).toBeNull();
  });

  it('the own share shows its source and viewers, and stops from its row', () => {
    useApp.setState({ voiceStates: { c1: [person('me', 'Я'), person('v1', 'Вера'), person('v2', 'Гоша')] } });
    inCall({ screenSharing: true, screenSource: { name: 'Весь экран', icon: null }, зрители: ['v1', 'v2'] });
    render(<VoiceBar />);
    expect(screen.getByText('Весь экран')).toBeTruthy();
    const viewers = screen.getByRole('img', { name: 'Смотрят вашу демонстрацию: 2 — Вера, Гоша' });
    expect([viewers.dataset.tip, viewers.hasAttribute('data-compact')]).toEqual(['Смотрят: Вера, Гоша', true]);
    fireEvent.click(screen.getByRole('button', { name: 'Прекратить демонстрацию экрана' }));
    expect(useVoice.getState().screenSharing).toBe(false);
    expect(screen.queryByText('Весь экран')).toBeNull();
  });

  it('viewers of the own share show only while sharing', () => {
    inCall({ screenSharing: false, зрители: ['v1'] });
    render(<VoiceBar />);
    expect(screen.queryByRole('img', { name: /Смотрят/ })).toBeNull();
  });
});

describe('the region fallback notice', () => {
  const connection = { region: 'fi', generation: '0f8fad5b-d9cb-469f-a165-70867728950e', revision: '7' };
  it.each([
    ['this connection', connection, 'Выбранный регион недоступен — используется запасной регион: Финляндия. Можно продолжать разговор.'],
    ['an older generation', { ...connection, generation: '6ec0bd7f-11c0-43da-975e-2a8ad9ebae0b' }, ''],
  ])('a reply about %s', async (_name, current, text) => {
    vi.useRealTimers();
    const asked: string[] = [];
    vi.stubGlobal('fetch', (url: string) => {
      asked.push(String(url));
      const response = new Response(JSON.stringify({ reason: 'manual-unavailable', current }), { status: 200, headers: { 'content-type': 'application/json' } });
      const read = response.json.bind(response);
      response.json = async () => {
        const body: unknown = await read();
        asked.push('read');
        return body;
      };
      return Promise.resolve(response);
    });
    inCall({ kind: 'dm', regionConnection: connection as never });
    const { container } = render(<VoiceBar />);
    await vi.waitFor(() => expect(asked).toContain('read'));
    await act(async () => undefined);
    expect(asked[0]).toMatch(/\/api\/dms\/c1\/voice-region$/);
    expect(container.querySelector('.voice-region-note')?.textContent).toBe(text);
    expect(useApp.getState().toasts.some((toast) => toast.id === `voice-region-fallback:dm:c1:${connection.generation}:7:fi`)).toBe(text !== '');
  });
});
