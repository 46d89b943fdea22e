// What the feed does with the answer to an older or newer history page: the pacer learns of it, a
// timeout gives its notice and a refusal its words.
import type { BackoffGate } from '../../../shared/text';
import * as store from '../../../store';

type PageResult = Awaited<ReturnType<typeof store.loadOlderMessages>>;

const WORDS = {
  older: {
    timeout: 'Ответ с более ранними сообщениями не пришёл. Прокрутите вверх, чтобы повторить.',
    refusal: 'Не удалось загрузить более раннее',
    offline: 'Проверьте связь и прокрутите вверх ещё раз.',
  },
  newer: {
    timeout: 'Ответ с более новыми сообщениями не пришёл. Прокрутите вниз, чтобы повторить.',
    refusal: 'Не удалось загрузить более новые',
    offline: 'Проверьте связь и прокрутите вниз ещё раз.',
  },
} as const;

/** True when the page came; the pacer is told either way, except for a quiet "nothing to load". */
export function takePageAnswer(answer: PageResult, gate: BackoffGate, side: 'older' | 'newer', channelId: string): boolean {
  const words = WORDS[side];
  if (answer.истекло) {
    gate.отказ();
    store.showToast({ вид: 'служебное', id: `history-${side}-timeout-${channelId}`, authorName: 'История не загрузилась', preview: words.timeout });
    return false;
  }
  if (!answer.ok) {
    if (answer.отказ) {
      gate.отказ();
      void store.объяснитьОтказ(words.refusal, answer.отказ, { 0: words.offline });
    }
    return false;
  }
  gate.удача();
  return true;
}
