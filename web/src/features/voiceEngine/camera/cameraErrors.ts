// The camera's failures by name, and the text the user reads for each.

export const CANCELLED = 'КамераОтменена';
export const PENDING = 'CameraCapturePendingError';
export const BACKGROUND_FAILED = 'ФонНеВстал';
export const SWITCH_LOST = 'CameraSwitchLostError';
export const TIMEOUT = 'CameraTimeoutError';
export const NO_FRAMES = 'CameraNoFramesError';
export const INSECURE = 'CameraInsecureError';
export const CAPTURE_CANCELLED = 'CameraCaptureCancelled';

export function namedError(name: string, message: string, cause?: unknown): Error {
  const error = new Error(message, cause === undefined ? undefined : { cause });
  error.name = name;
  return error;
}

export const cancelled = (): Error => namedError(CANCELLED, 'включение отменено');
export const pending = (): Error => namedError(PENDING, 'previous camera operation is pending');
export const timedOut = (): Error => namedError(TIMEOUT, 'camera operation timeout');
export const noFrames = (): Error => namedError(NO_FRAMES, 'Camera did not deliver frames for 3 seconds');
export const unavailable = (): Error => new Error('camera capture unavailable');

export const errorName = (error: unknown): string =>
  typeof error === 'object' && error !== null && 'name' in error ? String((error as { name: unknown }).name) : '';

const TEXTS: Record<string, string> = {
  [PENDING]: 'Ещё выполняется предыдущий запрос камеры. Если открыт запрос доступа, разрешите или отклоните его. Повторите попытку после завершения запроса.',
  [TIMEOUT]: 'Камера не ответила за 30 с. Переподключите её или выберите другую и включите снова.',
  [SWITCH_LOST]: 'Камера выключена: сменить её не получилось. Включите камеру снова.',
  [NO_FRAMES]: 'Камера включилась, но не присылает изображение. Переподключите её или выберите другую.',
  [INSECURE]: 'Камера работает только по защищённому адресу (https).',
  OverconstrainedError: 'Камере не подошли параметры захвата. Выберите другое устройство и повторите.',
  NotReadableError: 'Камера может быть занята другой программой (OBS, другая вкладка), либо система или драйвер не дали её запустить. Закройте другие программы с камерой, проверьте подключение и системные разрешения, затем нажмите «Повторить».',
};
TEXTS.AbortError = TEXTS.NotReadableError!;

/** The user's text for a camera failure, null when the failure has none of its own. */
export const cameraErrorText = (error: unknown): string | null => TEXTS[errorName(error)] ?? null;

/** Whether the camera settings can help with this failure (another device, another size). */
export const settingsCanHelp = (error: unknown): boolean => ['OverconstrainedError', 'NotReadableError', 'AbortError', NO_FRAMES, TIMEOUT, 'NotFoundError'].includes(errorName(error));
