// What the user reads of the native engine's own reports during a call.

export const OVERLOAD_TEXT = 'Системе тяжело, и звук может трещать. Шумодав продолжает работать — если треск мешает, выберите шумодав полегче или выключите его.';

const DEEPFILTER_FALLBACK: Record<'model' | 'runtime' | 'slow' | 'unavailable', string> = {
  model: 'DeepFilterNet не загрузился',
  runtime: 'DeepFilterNet сбился',
  slow: 'Компьютер не успевает за DeepFilterNet',
  unavailable: 'В этой сборке приложения DeepFilterNet нет',
};

export const deepFilterFallbackText = (reason: keyof typeof DEEPFILTER_FALLBACK): string => `${DEEPFILTER_FALLBACK[reason]}. Пока работает RNNoise.`;

/** "Обработка микрофона отключилась…" with what no longer works, and who cleans the sound now. */
export function micChainFailedText(lost: string[], browserSuppression: boolean): string {
  const list = lost.length <= 1 ? lost.join('') : `${lost.slice(0, -1).join(', ')} и ${lost.at(-1)}`;
  const verb = lost.length <= 1 ? 'не работает' : 'не работают';
  return `Обработка микрофона отключилась до конца звонка: ${list} ${verb}${browserSuppression ? ' — звук чистит обычное шумоподавление.' : '.'}`;
}

export function echoHeardLog(event: { lag_ms: number; z: number; gain_db: number | null }): string {
  const gain = event.gain_db === null ? '' : `, эхо ${event.gain_db} дБ`;
  return `[голос] сторож эха оболочки: микрофон повторяет то, что играет (задержка ${event.lag_ms} мс, z ${event.z}${gain})`;
}

/** A disconnect reason: one that ends without fallback, one to wait on, or any other. */
export function disconnectKind(reason: string): 'final' | 'wait' | 'fallback' {
  if (/DuplicateIdentity|ClientInitiated/.test(reason)) return 'final';
  if (/ParticipantRemoved|RoomDeleted|RoomClosed|ServerShutdown/.test(reason)) return 'wait';
  return 'fallback';
}

export const OLD_PEER_REASON = 'в канал зашёл собеседник со старой версией приложения';
export const DEVICE_NEEDS_PAGE = 'Выбранное устройство требует браузерного звука';
export const STOP_UNCONFIRMED = 'Не удалось подтвердить остановку звука. Перезапустите приложение перед новым звонком.';
export const REGIONAL_LOST = 'Звук отключился. Войдите в звонок снова; если звук не восстановится, перезапустите приложение.';
export const DEVICE_SWITCH_FAILED = 'Не удалось переключить устройство звука.';
export const UPDATE_FOR_RECOVERY = 'Для восстановления звука обновите приложение и войдите в звонок снова.';
