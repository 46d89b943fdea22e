// What the microphone capture asks of the browser, whether it goes out with DTX, and the words for
// a capture the browser refused.
import { isDesktopShell } from '../../services/bridge/nativeBridge';
import { echoCancellationWanted } from './echo/echoPaths';
import { settings } from './engineSettings';


export { echoMode, type EchoMode } from './echo/echoMode';
/** Echo cancellation for a fresh capture: in automatic mode by the verdict for the pair of devices. */
export { echoCancellationWanted } from './echo/echoPaths';

/** The stored input device, null for none. */
export const storedInputDevice = (): string | null => settings.inputDevice || null;

export const storedOutputDevice = (): string | null => settings.outputDevice || null;

/** The page's own noise suppressor replaces the browser's. */
export const denoiserInPage = (): boolean => settings.pageDenoiser === '1';

/** The user wants automatic gain; whether the browser's or the page's own, the call decides. */
export const browserGainSetting = (): boolean => settings.autoGain !== '0';

/** The capture profile; `browserGain` is false while the page's own gain control takes its place. */
export function micConstraints(deviceId: string | null = storedInputDevice(), browserGain = browserGainSetting()): MediaTrackConstraints {
  return {
    echoCancellation: echoCancellationWanted(),
    noiseSuppression: settings.browserNoiseSuppression !== '0' && !denoiserInPage(),
    autoGainControl: browserGain,
    voiceIsolation: false,
    channelCount: 1,
    sampleRate: 48000,
    ...(deviceId ? { deviceId: { ideal: deviceId } } : {}),
  } as MediaTrackConstraints;
}

/** The live capture cancels echo ("all" and "remote-only" count as on); without one, the general wish. */
export function captureEchoActive(track: MediaStreamTrack | null): boolean {
  if (!track || track.readyState === 'ended') return echoCancellationWanted();
  const applied = (track.getSettings() as { echoCancellation?: boolean | string }).echoCancellation;
  return applied === undefined ? echoCancellationWanted() : applied !== false;
}

/** Opus DTX only where the grant allows it, the gate is open and no echo cancellation runs. */
export const dtxWanted = (dtxAllowed: boolean, gateOpen: boolean, echoActive: boolean): boolean => dtxAllowed && gateOpen && !echoActive;

const errorName = (error: unknown): string | null => (error instanceof Error || (typeof error === 'object' && error !== null && 'name' in error) ? String((error as { name: unknown }).name) : null);

const CAPTURE_REFUSALS = new Set(['NotFoundError', 'NotAllowedError', 'NotReadableError', 'OverconstrainedError', 'SecurityError']);

/** The browser refused the capture itself (no device, no permission, busy, impossible settings). */
export const отказМикрофона = (error: unknown): boolean => CAPTURE_REFUSALS.has(errorName(error) ?? '');

/** The room refused a publication for want of the right. */
export function отказПоПравам(error: unknown): boolean {
  const status = (error as { status?: unknown } | null)?.status;
  const message = error instanceof Error ? error.message : String(error ?? '');
  return status === 403 || /insufficient permissions/i.test(message);
}

export function permissionText(кому: 'микрофону' | 'камере', what: 'Микрофон' | 'Камера'): string {
  if (isDesktopShell()) {
    return navigator.userAgent.includes('Windows')
      ? `Windows закрыла приложению доступ к ${кому}. Включите «Доступ к ${кому}» и «Разрешить классическим приложениям»: Параметры → Конфиденциальность → ${what}.`
      : `Система закрыла приложению доступ к ${кому}. Проверьте подключение устройства и разрешение приложению в системных настройках конфиденциальности → ${what}.`;
  }
  return `Доступ к ${кому} запрещён для сайта или закрыт системой. Нажмите замок слева от адреса и проверьте «${what}», затем системные разрешения браузеру.`;
}

const REFUSAL_TEXTS: Record<string, () => string> = {
  NotAllowedError: () => permissionText('микрофону', 'Микрофон'),
  NotFoundError: () => 'Микрофон не найден. Подключите его или выберите другое устройство',
  NotReadableError: () => 'Микрофон занят другой программой. Закройте её (частая причина — игра, второй голосовой клиент или запись экрана) и попробуйте снова',
  OverconstrainedError: () => 'Выбранный микрофон недоступен',
  SecurityError: () => 'Браузер не отдаёт микрофон на этом адресе. Откройте сайт по https',
};

/** The notice of a refused capture: its text, whether to offer the device picker, and its key. */
export function micRefusalWords(error: unknown, prefix: string, code: string): { text: string; offerPicker: boolean; key: string } {
  const name = errorName(error);
  const text = REFUSAL_TEXTS[name ?? '']?.() ?? 'Микрофон недоступен — включите его заново, когда освободится';
  return { text: prefix + text, offerPicker: name === 'NotFoundError' || name === 'OverconstrainedError', key: `${code}:${name ?? 'неизвестно'}` };
}
