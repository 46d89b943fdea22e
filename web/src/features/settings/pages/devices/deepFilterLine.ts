// The DeepFilterNet line under the suppression choice: what the model's state means for the user
// now, in a call or before one, and the one action that helps.
import type { DeepFilterModelState } from '../../../../store/voice';
import { bindShortWords } from './processingTexts';

export interface DeepFilterFacts {
  model: DeepFilterModelState;
  /** Whether the model lies in this device's cache; null until the check answers. */
  cached: boolean | null;
  inCall: boolean;
  /** The suppressor running in the call now. */
  running: string | null;
  /** Why the live microphone refused the ready model, or null. */
  micRefusal: string | null;
  /** False when this build ships without the model; null until the engine answers. */
  inBuild: boolean | null;
}

export type DeepFilterAction = 'Повторить' | 'Скачать сейчас' | 'Отменить';

export interface DeepFilterLineView {
  text: string;
  action: DeepFilterAction | null;
  warn: boolean;
  /** Percent downloaded while the bar shows. */
  progress: number | null;
}

const line = (text: string, action: DeepFilterAction | null = null, warn = false, progress: number | null = null): DeepFilterLineView => ({ text: bindShortWords(text), action, warn, progress });

export function deepFilterLine(facts: DeepFilterFacts): DeepFilterLineView | null {
  const { model, cached, inCall, running, micRefusal, inBuild } = facts;
  const rnnoiseRuns = inCall && running === 'rnnoise';
  // Nothing to download or retry: say so plainly instead of offering a fetch that must fail.
  if (inBuild === false) return line(`DeepFilterNet не входит в эту сборку. ${inCall ? 'Работает RNNoise.' : 'В звонке будет работать RNNoise.'}`);
  if (model.вид === 'готово' && micRefusal) {
    return line(`DeepFilterNet не запустился на этом микрофоне: ${micRefusal}.${rnnoiseRuns ? ' Пока работает RNNoise.' : ''}`, 'Повторить', true);
  }
  if (model.вид === 'нет') {
    if (cached === null) return null;
    if (cached) return line('Модель готова и включится при входе в звонок.');
    return line(
      inCall ? 'Модель ещё не скачана (около 40 МБ). Пока работает RNNoise.' : 'Модель ещё не скачана (около 40 МБ). В звонке она скачается в фоне, а до тех пор работает RNNoise.',
      'Скачать сейчас',
    );
  }
  if (model.вид === 'грузится') {
    if (cached) return line('Модель загружается с устройства.', 'Отменить');
    const percent = Math.round(Math.min(1, Math.max(0, model.доля)) * 100);
    return line(`Скачиваем модель: ${percent} %${rnnoiseRuns ? '. Пока работает RNNoise, модель включится сама в паузе речи.' : '.'}`, 'Отменить', false, percent);
  }
  if (model.вид === 'готово') {
    if (!inCall) return line('Модель готова и включится при входе в звонок.');
    if (running === 'deepfilter') return line('Модель готова и работает.');
    return line(running === 'rnnoise' ? 'Модель готова и включится в ближайшей паузе речи.' : 'Модель готова.');
  }
  const head = model.где === 'запуск' ? 'DeepFilterNet не запустился' : 'DeepFilterNet не скачался';
  return line(`${head}: ${model.причина}. ${inCall ? 'Пока работает RNNoise.' : 'В звонке будет работать RNNoise.'}`, 'Повторить', true);
}
