import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { listenToHost } from '../../../../services/bridge/phoneHost';
import { permissionText } from '../../../../services/refusals/captureRefusalTexts';
import { ME, rest, setupRestStub } from '../../../../store/core/restStubForTests';
import { useSession } from '../../../../services/session/useSession';
import { useVoice } from '../../../../store/voice';
import { previewEvent } from '../../../sounds';
import DevicesPage from './DevicesPage';

vi.mock('../../../sounds', async (original) => ({ ...(await original<typeof import('../../../sounds')>()), previewEvent: vi.fn() }));

setupRestStub();

// A microphone and an audio graph the test steers: the level every analyser reads, and the raw silence.
const world = { level: 0.1, silent: false, devices: [] as Partial<MediaDeviceInfo>[], refusal: null as Error | null };
const track = { label: 'Микрофон USB', stop: vi.fn(), getSettings: () => ({ deviceId: 'mic-1' }) };
const stream = { getTracks: () => [track], getAudioTracks: () => [track] };
const node = () => ({ connect: () => undefined, gain: { value: 1, setValueAtTime: () => undefined, linearRampToValueAtTime: () => undefined } });
class FakeContext {
  currentTime = 0;
  createMediaStreamSource = node;
  createGain = node;
  createMediaStreamDestination = () => ({ stream: {} });
  createOscillator = () => ({ ...node(), frequency: { value: 0 }, start: () => undefined, stop: () => undefined });
  createAnalyser = () => ({
    fftSize: 512,
    connect: () => undefined,
    getFloatTimeDomainData: (samples: Float32Array) => samples.fill(world.level),
    getByteTimeDomainData: (bytes: Uint8Array) => bytes.fill(world.silent ? 128 : 131),
  });
  close = async () => undefined;
}

beforeEach(() => {
  localStorage.clear();
  Object.assign(world, { level: 0.1, silent: false, refusal: null, devices: [] });
  track.stop.mockClear();
  vi.mocked(previewEvent).mockClear();
  vi.stubGlobal('AudioContext', FakeContext);
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener: () => undefined, removeEventListener: () => undefined }));
  Object.defineProperty(navigator, 'mediaDevices', {
    configurable: true,
    value: {
      getUserMedia: vi.fn(async () => {
        if (world.refusal) throw world.refusal;
        return stream;
      }),
      enumerateDevices: async () => world.devices,
      addEventListener: () => undefined,
      removeEventListener: () => undefined,
    },
  });
  HTMLMediaElement.prototype.play = vi.fn(async () => undefined);
  HTMLMediaElement.prototype.pause = vi.fn();
  useVoice.setState({ connected: false, connecting: false, denoiser: 'browser', gateOn: true, agc: true, ecPin: 'auto', профильСвой: false, micPath: 'page', echoVerdict: null });
});
afterEach(cleanup);

const settle = () => act(() => vi.advanceTimersByTimeAsync(0));
const show = async () => {
  render(<DevicesPage />);
  await settle();
};
const radio = (name: string) => screen.getByRole('radio', { name: new RegExp(`^${name}`) });
const startTest = async () => {
  fireEvent.click(screen.getByRole('button', { name: 'Проверка микрофона' }));
  await settle();
};

describe('the device lists', () => {
  it('labelled devices are listed; without labels the page offers to open the list', async () => {
    world.devices = [
      { kind: 'audioinput', deviceId: 'mic-1', label: 'Микрофон USB' },
      { kind: 'audiooutput', deviceId: 'out-1', label: 'Наушники' },
    ];
    await show();
    expect(screen.getAllByText('Микрофон USB').length).toBeGreaterThan(0);
    screen.getByText('Наушники');
    cleanup();
    world.devices = [{ kind: 'audioinput', deviceId: 'mic-1', label: '' }];
    await show();
    screen.getByText('Доступ ещё не дан');
    screen.getByText('Браузер пока не открыл список микрофонов.');
    screen.getByRole('button', { name: 'Показать все микрофоны' });
  });
});

describe('the Android audio route', () => {
  it('appears once the phone host reports a route, offers what it has and holds Bluetooth back without its permission', async () => {
    const post = vi.fn();
    window.ReactNativeWebView = { postMessage: post };
    const stop = listenToHost(() => undefined);
    await show();
    expect(screen.queryByText('Звук разговора в Android')).toBeNull();
    act(() => void window.dispatchEvent(new CustomEvent('quorin-native', { detail: { type: 'audio-route', route: 'speaker', available: ['speaker', 'bluetooth'], bluetoothPermission: 'denied' } })));
    expect(screen.getAllByRole('radio').slice(0, 3).map((choice) => choice.textContent)).toEqual(['Как выбрано в Android', 'Динамик', 'Bluetooth-гарнитура']);
    screen.getByText('Для Bluetooth разрешите «Устройства поблизости» в настройках Android.');
    fireEvent.click(radio('Bluetooth-гарнитура'));
    expect(post).not.toHaveBeenCalled();
    fireEvent.click(radio('Как выбрано в Android'));
    expect(post.mock.calls).toEqual([[JSON.stringify({ type: 'audio-route', route: 'system', v: 1 })]]);
    stop();
    delete window.ReactNativeWebView;
  });
});

describe('the speaker test', () => {
  it('plays, then is released after 700 ms; a failed routing says the sound went to the system device', async () => {
    await show();
    fireEvent.click(screen.getByRole('button', { name: 'Проиграть звук' }));
    await settle();
    screen.getByRole('button', { name: 'Остановить звук' });
    await act(() => vi.advanceTimersByTimeAsync(700));
    screen.getByRole('button', { name: 'Проиграть звук' });

    const proto = HTMLMediaElement.prototype as unknown as { setSinkId?: (id: string) => Promise<void> };
    proto.setSinkId = async () => {
      throw new Error('gone');
    };
    useVoice.setState({ outputDevice: 'out-9' });
    fireEvent.click(screen.getByRole('button', { name: 'Проиграть звук' }));
    await settle();
    screen.getByText('Не удалось направить звук в выбранное устройство — он ушёл в системное. Выберите другое устройство или проверьте, подключено ли это.');
    delete proto.setSinkId;
    useVoice.setState({ outputDevice: 'default' });
  });
});

describe('the microphone test', () => {
  it('a speaking microphone reads "Слышно", and the test stops when a call starts connecting', async () => {
    await show();
    await startTest();
    await act(() => vi.advanceTimersByTimeAsync(200));
    screen.getByText('Слышно');
    screen.getByText('Слушаем: Микрофон USB');
    act(() => useVoice.setState({ connecting: true }));
    await settle();
    expect(track.stop).toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Проверка микрофона' }).hasAttribute('disabled')).toBe(true);
    screen.getByText(/^Скажите что-нибудь — полоска покажет, что уходит в комнату/);
  });

  it('a microphone that sends exact silence for 3 s is named in the warning', async () => {
    world.level = 0;
    world.silent = true;
    await show();
    await startTest();
    await act(() => vi.advanceTimersByTimeAsync(2900));
    expect(screen.queryByText(/не приходит ни звука/)).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(300));
    screen.getByText(/^От «Микрофон USB» не приходит ни звука — даже фонового шума\./);
    screen.getByText('Тихо');
  });

  it('a denied microphone shows the permission text', async () => {
    world.refusal = Object.assign(new Error('denied'), { name: 'NotAllowedError' });
    await show();
    await startTest();
    screen.getByText(permissionText('microphone', 'denied'));
  });

  it('with neural suppression chosen and no in-page processor, the test says it runs the raw microphone', async () => {
    useVoice.setState({ denoiser: 'rnnoise' });
    await show();
    await startTest();
    screen.getByText('Шумодав недоступен — проверка использует сырой микрофон.');
  });
});

describe('input profiles and processing', () => {
  it('"Студия" turns suppression, gate and gain off and pins echo cancellation off; a gate change reads "Пользовательский"', async () => {
    await show();
    expect(radio('Стандартный').getAttribute('aria-checked')).toBe('true');
    fireEvent.click(radio('Студия'));
    expect([localStorage.getItem('quoval_audio_ns'), localStorage.getItem('quoval_audio_gate'), localStorage.getItem('quoval_audio_agc'), localStorage.getItem('quoval_audio_ec')]).toEqual(['0', '0', '0', '0']);
    expect(radio('Студия').getAttribute('aria-checked')).toBe('true');
    fireEvent.click(screen.getByRole('switch', { name: 'Шумовой гейт' }));
    expect(radio('Пользовательский').getAttribute('aria-checked')).toBe('true');
  });

  it('pinning echo cancellation on and pressing "Автоматически" returns to the rule of the verdict', async () => {
    useVoice.setState({ echoVerdict: 'clean' });
    await show();
    const echo = () => screen.getByRole('switch', { name: 'Эхоподавление' });
    expect(echo().getAttribute('aria-checked')).toBe('false');
    fireEvent.click(echo());
    expect(echo().getAttribute('aria-checked')).toBe('true');
    expect(localStorage.getItem('quoval_audio_ec')).toBe('1');
    screen.getByText('Последняя проверка: наушники. Переключатель задан вручную — проверка его не меняет.');
    fireEvent.click(screen.getByRole('button', { name: 'Автоматически' }));
    expect(localStorage.getItem('quoval_audio_ec')).toBeNull();
    expect(echo().getAttribute('aria-checked')).toBe('false');
    screen.getByText('При проверке эхо не обнаружено. Если используете динамики, включите подавление у каждого участника.');
  });

  it('Escape while capturing the push-to-talk key keeps the old key', async () => {
    useVoice.setState({ inputMode: 'ptt', pttKey: 'KeyV' });
    await show();
    const row = screen.getByText('Клавиша рации').closest('.keys-row') as HTMLElement;
    fireEvent.click(within(row).getByRole('button', { name: 'V' }));
    within(row).getByText('Нажмите любую клавишу…');
    act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { code: 'Escape', key: 'Escape', bubbles: true })));
    expect(useVoice.getState().pttKey).toBe('KeyV');
    fireEvent.click(within(row).getByRole('button', { name: 'V' }));
    act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { code: 'Space', key: ' ', bubbles: true })));
    expect(localStorage.getItem('quoval_ptt_key')).toBe('Space');
    within(row).getByRole('button', { name: 'Пробел' });
  });
});

describe('the asks before a step', () => {
  it.each([
    ['Спрашивать перед сменой разговора', 'quoval_call_switch_ask'],
    ['Показывать предпросмотр перед включением', 'quoval_cam_preview'],
  ])('"%s" off keeps "0" under %s and the switch reads it back; a refused write leaves it on', async (name, key) => {
    const ask = () => screen.getByRole('switch', { name });
    const refuse = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    await show();
    fireEvent.click(ask());
    expect([ask().getAttribute('aria-checked'), localStorage.getItem(key)]).toEqual(['true', null]);
    refuse.mockRestore();
    fireEvent.click(ask());
    expect([ask().getAttribute('aria-checked'), localStorage.getItem(key)]).toEqual(['false', '0']);
    cleanup();
    await show();
    expect(ask().getAttribute('aria-checked')).toBe('false');
  });
});

describe('sounds and the soundboard', () => {
  it('"Вход в голосовой канал" off stores "0"; on again removes the key and plays the sound once', async () => {
    await show();
    const entry = () => screen.getByRole('switch', { name: 'Вход в голосовой канал' });
    fireEvent.click(entry());
    expect(localStorage.getItem('quoval_sfx_ev_joinCall')).toBe('0');
    expect(previewEvent).not.toHaveBeenCalled();
    fireEvent.click(entry());
    expect(localStorage.getItem('quoval_sfx_ev_joinCall')).toBeNull();
    expect(vi.mocked(previewEvent).mock.calls).toEqual([['вход']]);
  });

  it('a volume moved and the page closed within 250 ms is still saved', async () => {
    const { unmount } = render(<DevicesPage />);
    await settle();
    const slider = screen.getByRole('slider', { name: /Громкость звуковой панели/ });
    fireEvent.change(slider, { target: { value: '40' } });
    fireEvent.change(slider, { target: { value: '35' } });
    await act(() => vi.advanceTimersByTimeAsync(100));
    unmount();
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(rest.fetches.filter((fetch) => JSON.stringify(fetch.body ?? '').includes('soundboardVolume')).map((fetch) => fetch.body)).toEqual([expect.objectContaining({ soundboardVolume: 0.35 })]);
  });

  it('a subscriber picks an entrance sound in the picker, and the saved sound names the button', async () => {
    useSession.setState({ user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {}, level: 'подписка', levelUntil: null } as never });
    rest.answer = (url) => (url === '/api/soundboard/entrance' ? { status: 200, body: { choices: [], next: null } } : url.startsWith('/api/soundboard/mine') ? { status: 200, body: { sounds: [], next: null } } : { status: 200, body: { ok: true } });
    await show();
    await settle();
    rest.answer = (url) => (url.startsWith('/api/soundboard/mine') ? { status: 200, body: { sounds: [], next: null } } : { status: 200, body: { ok: true } });
    fireEvent.click(within(document.querySelector('[data-настройка="Выбрать звук"]') as HTMLElement).getByRole('button', { name: 'Без звука' }));
    await settle();
    const picker = screen.getByRole('dialog', { name: 'Выберите звук входа' });
    fireEvent.click(within(picker).getByRole('radio', { name: /Гудок/ }));
    await settle();
    fireEvent.click(within(picker).getByRole('button', { name: 'Сохранить' }));
    await settle();
    expect(rest.fetches.find((fetch) => fetch.method === 'PUT')?.body).toEqual({ guildId: null, soundId: 'b:horn', sourceGuildId: null });
    expect(screen.queryByRole('dialog', { name: 'Выберите звук входа' })).toBeNull();
    within(document.querySelector('[data-настройка="Выбрать звук"]') as HTMLElement).getByRole('button', { name: 'Гудок' });
  });

  it('a user without the capability who set an entrance sound can still remove it', async () => {
    rest.answer = (url) => (url.startsWith('/api/soundboard/entrance') ? { status: 200, body: { choices: [{ scope: '', soundId: 'b:quack', sourceGuildId: null }], next: null } } : { status: 200, body: { ok: true } });
    await show();
    await settle();
    screen.getByText(/^Свой звук входа — для подписчиков\. Звуки панели в канале доступны всем\. Выбранный раньше звук можно снять\./);
    rest.answer = () => ({ status: 200, body: { ok: true } });
    fireEvent.click(screen.getByRole('button', { name: 'Снять звук входа' }));
    await settle();
    expect(rest.fetches.find((fetch) => fetch.method === 'PUT')?.body).toEqual({ guildId: null, soundId: null, sourceGuildId: null });
    expect(screen.queryByRole('button', { name: 'Снять звук входа' })).toBeNull();
  });
});
