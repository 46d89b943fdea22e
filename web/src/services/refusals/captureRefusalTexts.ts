// What the user reads when the camera or the microphone is refused: the permission texts, which
// point to where the access is switched back on, and the microphone's failure texts.
import { platformKind } from '../../shared/platformKind';
import { isDesktopShell } from '../bridge/nativeBridge';

export type CaptureKind = 'camera' | 'microphone';
export type PermissionState = 'granted' | 'denied' | 'prompt' | 'unknown';

const WORDS: Record<CaptureKind, { of: string; it: string; title: string }> = {
  camera: { of: 'камере', it: 'Камеру', title: 'Камера' },
  microphone: { of: 'микрофону', it: 'Микрофон', title: 'Микрофон' },
};

/** Where to give back the access that the browser, the site or the system closed. */
export function permissionText(kind: CaptureKind, state: PermissionState): string {
  const { of, it, title } = WORDS[kind];
  const system = platformKind();
  if (isDesktopShell()) {
    return system === 'windows'
      ? `Windows закрыла приложению доступ к ${of}. Включите «Доступ к ${of}» и «Разрешить классическим приложениям»: Параметры → Конфиденциальность → ${title}.`
      : `Система закрыла приложению доступ к ${of}. Проверьте подключение устройства и разрешение приложению в системных настройках конфиденциальности → ${title}.`;
  }
  if (state === 'granted') {
    if (system === 'macos') return `${it} закрыла система. Системные настройки → Конфиденциальность → ${title} → включите браузер.`;
    if (system === 'windows') return `${it} закрыла система. Windows: Параметры → Конфиденциальность → ${title}.`;
    return `Система закрыла доступ к ${of}. Проверьте разрешения браузера в системных настройках конфиденциальности.`;
  }
  return `Доступ к ${of} запрещён для сайта или закрыт системой. Нажмите замок слева от адреса и проверьте «${title}», затем системные разрешения браузеру.`;
}

type MicFailure = 'permission' | 'missing' | 'busy' | 'unfit' | 'insecure';

const MIC_TEXTS: Record<Exclude<MicFailure, 'permission'>, string> = {
  missing: 'Микрофон не найден. Подключите его или выберите другое устройство',
  busy: 'Микрофон занят другой программой. Закройте её (частая причина — игра, второй голосовой клиент или запись экрана) и попробуйте снова',
  unfit: 'Выбранный микрофон недоступен',
  insecure: 'Браузер не отдаёт микрофон на этом адресе. Откройте сайт по https',
};

const BY_NAME: Record<string, MicFailure> = {
  NotAllowedError: 'permission',
  NotFoundError: 'missing',
  NotReadableError: 'busy',
  OverconstrainedError: 'unfit',
  SecurityError: 'insecure',
};

function failureByWords(words: string): MicFailure | null {
  if (/notallowed|permission denied|permissiondenied/.test(words)) return 'permission';
  if (/notfound|devicesnotfound/.test(words)) return 'missing';
  if (/notreadable|could not start audio source/.test(words)) return 'busy';
  if (words.includes('overconstrained')) return 'unfit';
  if (words.includes('security') && words.includes('mediadevices')) return 'insecure';
  return null;
}

/** The words for a refused microphone capture, or null when the error is none of the known ones. */
export function microphoneFailureText(errorName: string, message: string, byName: boolean, state: PermissionState = 'unknown'): string | null {
  const failure = byName ? (BY_NAME[errorName] ?? null) : failureByWords(`${errorName} ${message}`.toLowerCase());
  if (failure === null) return null;
  return failure === 'permission' ? permissionText('microphone', state) : MIC_TEXTS[failure];
}
