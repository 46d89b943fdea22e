// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { captureEchoActive, dtxWanted, micConstraints, micRefusalWords } from './micProfile';

afterEach(() => localStorage.clear());

const capture = (echoCancellation: boolean | string | undefined, readyState: MediaStreamTrackState = 'live') =>
  ({ readyState, getSettings: () => (echoCancellation === undefined ? {} : { echoCancellation }) }) as unknown as MediaStreamTrack;

describe('DTX of the published microphone', () => {
  it.each([
    ['a dtx grant with echo cancellation on the capture', true, true, capture(true), false],
    ['a dtx grant with "all" echo cancellation', true, true, capture('all'), false],
    ['a dtx grant with echo cancellation off', true, true, capture(false), true],
    ['a dtx grant while push-to-talk holds the gate shut', true, false, capture(false), false],
    ['a grant without dtx', false, true, capture(false), false],
  ])('%s', (_name, allowed, gateOpen, track, dtx) => {
    expect(dtxWanted(allowed, gateOpen, captureEchoActive(track))).toBe(dtx);
  });

  it('without a live capture the stored echo mode decides: off gives DTX, automatic does not', () => {
    expect(captureEchoActive(capture(false, 'ended'))).toBe(true);
    localStorage.setItem('quoval_audio_ec', '0');
    expect(captureEchoActive(null)).toBe(false);
  });
});

describe('the capture profile', () => {
  it('follows the stored switches and device; the page suppressor replaces the browser one', () => {
    expect(micConstraints(null)).toEqual({ echoCancellation: true, noiseSuppression: true, autoGainControl: true, voiceIsolation: false, channelCount: 1, sampleRate: 48000 });
    localStorage.setItem('quoval_audio_rnnoise', '1');
    localStorage.setItem('quoval_audio_agc', '0');
    localStorage.setItem('quoval_input_device', 'mic-2');
    expect(micConstraints()).toMatchObject({ noiseSuppression: false, autoGainControl: false, deviceId: { ideal: 'mic-2' } });
  });
});

describe('a refused capture', () => {
  const refused = (name: string) => Object.assign(new Error('x'), { name });
  it.each([
    ['NotFoundError', 'Микрофон не найден. Подключите его или выберите другое устройство', true],
    ['OverconstrainedError', 'Выбранный микрофон недоступен', true],
    ['NotReadableError', 'Микрофон занят другой программой. Закройте её (частая причина — игра, второй голосовой клиент или запись экрана) и попробуйте снова', false],
    ['SecurityError', 'Браузер не отдаёт микрофон на этом адресе. Откройте сайт по https', false],
    ['NotAllowedError', 'Доступ к микрофону запрещён для сайта или закрыт системой. Нажмите замок слева от адреса и проверьте «Микрофон», затем системные разрешения браузеру.', false],
    ['AbortError', 'Микрофон недоступен — включите его заново, когда освободится', false],
  ])('%s', (name, text, offerPicker) => {
    expect(micRefusalWords(refused(name), 'Вы вошли только слушать. ', 'join')).toEqual({ text: `Вы вошли только слушать. ${text}`, offerPicker, key: `join:${name}` });
  });
});
