// What the user reads when a camera background fails: a reason from the failure, then whether the
// previous background goes on or the camera went off so that nobody sees the room.
import { errorName, namedError } from './cameraErrors';

export const MISSING = 'CameraBackgroundMissing';
export const RESTART_REQUIRED = 'CameraBackgroundRestartRequired';
export const MASK_STALLED = 'CameraMaskStalledError';
export const RESOURCE = 'CameraResourceError';

const MISSING_TEXT = 'Свой фон удалён с устройства. Выберите другой фон или «Нет». Камера остановлена, чтобы не показать комнату.';
export const PRESSURE_TEXT = 'Камера остановлена, чтобы не рвать звук. Выбор фона сохранён. Выберите фон полегче и попробуйте ещё раз.';
const RESTART_TEXT = 'Камера выключена, чтобы не показывать видео без выбранного фона. Выбор фона сохранён — включите камеру снова.';
const LOST_FRAMES_OFF = 'Камера перестала присылать изображение, поэтому она выключена. Выбор фона сохранён. Переподключите камеру или выберите другую и включите её снова.';

/** A failure's reason and whether the reason already says everything (no tail follows). */
function reasonOf(error: unknown, cameraOff: boolean): { text: string; whole: boolean } {
  const name = errorName(error);
  const message = error instanceof Error ? error.message : String(error);
  if (name === MISSING) return { text: MISSING_TEXT, whole: true };
  if (name === 'CameraPressure') return { text: PRESSURE_TEXT, whole: true };
  if (name === RESTART_REQUIRED) return { text: RESTART_TEXT, whole: true };
  if (name === 'CameraNoFramesError' && cameraOff) return { text: LOST_FRAMES_OFF, whole: true };
  if (name === MASK_STALLED) return { text: 'Компьютер не успевает обрабатывать фон: кадр не вернулся за 3 с', whole: false };
  if (name === RESOURCE) {
    const reason = (error as { reason?: string }).reason;
    return { text: reason === 'queue-full' ? 'Очередь подготовки фона заполнена — дождитесь завершения других операций и попробуйте ещё раз' : message, whole: false };
  }
  if (name === 'CameraBackgroundPending') return { text: 'Предыдущая картинка фона ещё готовится. Дождитесь её завершения и попробуйте снова', whole: false };
  if (/fetch|network|load|404|wasm|fileset|abort/i.test(message)) return { text: 'Не удалось загрузить обработчик фона', whole: false };
  if (/webgl|gpu|context/i.test(message)) return { text: 'Видеокарта не дала обработать фон', whole: false };
  if (name === 'CameraNoFramesError') return { text: 'Камера перестала присылать изображение', whole: false };
  console.warn('[фон камеры] неопознанный отказ:', error);
  return { text: 'Фон не включился', whole: false };
}

/** Why a background failed, without what became of the camera: for the preview, where nothing is sent yet. */
export const backgroundReasonText = (error: unknown): string => reasonOf(error, false).text;

/** The one text for a failed background; `keepOld` when the previous background still runs. */
export function backgroundFailureText(error: unknown, keepOld: boolean, cameraOff = !keepOld): string {
  const reason = reasonOf(error, cameraOff);
  if (reason.whole) return reason.text;
  return keepOld
    ? `${reason.text}. Прежний фон продолжает работать — комната видит вас с ним, как и раньше. Выберите другой фон или «Нет» в настройках камеры.`
    : `${reason.text}, поэтому камера выключена — иначе все увидели бы вашу комнату. Выбор фона сохранён. Чтобы включить камеру без фона, выберите «Нет» в настройках камеры.`;
}

/** The failure of an own picture that is no longer on the device. */
export const missingPicture = (): Error => namedError(MISSING, MISSING_TEXT);
