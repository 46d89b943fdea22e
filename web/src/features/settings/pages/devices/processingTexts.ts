// The processing block's words: suppression descriptions with their no-break spaces, the noise-floor
// advice, and the echo-cancellation rule with its descriptions.
import { unnamedDevicesText } from '../../../../services/refusals/deviceTexts';
import type { Denoiser } from '../../../../store/voice';

const NBSP = '\u00a0';

/** A one-letter word never ends a line and a dash never starts one. */
export const bindShortWords = (text: string): string => text.replace(/(^|[\s(«])([вВаАиИсСкКоОуУ]) /g, `$1$2${NBSP}`).replace(/ —/g, `${NBSP}—`);

export const DENOISER_TEXTS: Record<Denoiser, { label: string; desc: string }> = {
  off: { label: 'Выключено — сырой микрофон', desc: 'Микрофон как есть: самая низкая задержка, но слышен весь фон.' },
  browser: { label: 'Браузерное — базовое', desc: 'Встроенное в браузер: ровный фон убирает почти без задержки, под голосом шум остаётся.' },
  rnnoise: { label: 'RNNoise — сильнее', desc: 'Нейросеть RNNoise: во время речи часть фона может остаться. Задержка модели — 20 мс; общая зависит от пути микрофона (ниже).' },
  deepfilter: { label: 'DeepFilterNet — быстрее', desc: 'Нейросеть DeepFilterNet: задержка модели — 10 мс, вдвое меньше, чем у RNNoise; общая зависит от пути микрофона (ниже).' },
};

const FLOOR_ADVICE_ABOVE_DB = -51;

/** The advice for a measured microphone floor, or null when the floor is quiet enough. */
export function floorAdvice(denoiser: Denoiser, floorDb: number | null): string | null {
  if (floorDb === null || !(floorDb > FLOOR_ADVICE_ABOVE_DB)) return null;
  const n = Math.round(floorDb);
  if (denoiser === 'off') return `Фон ${n} дБ — собеседники слышат ваш шум, пока вы говорите. Гейт убирает его только в паузах; шумоподавление убирает и во время речи.`;
  if (denoiser === 'browser') return `Фон ${n} дБ даже с браузерным шумоподавлением. RNNoise режет заметно сильнее — цена указана в самом выборе выше.`;
  return `Шумно даже с сильным шумоподавлением (фон ${n} дБ). Отодвиньте микрофон от вентилятора или окна — или поднесите его ближе ко рту.`;
}

export type EchoVerdict = 'clean' | 'echo' | 'uncertain' | null;

export const verdictOf = (value: unknown): EchoVerdict => (value === 'clean' || value === 'echo' || value === 'uncertain' ? value : null);

export interface EchoFacts {
  verdict: EchoVerdict;
  outputMoved: boolean;
  phone: boolean;
  namesKnown: boolean;
}

/** The automatic rule: on for an echoing pair, off for a clean one, on when unsure for a reason. */
export function echoAutoOn(facts: EchoFacts): boolean {
  if (facts.verdict === 'echo') return true;
  if (facts.verdict === 'clean') return false;
  return facts.outputMoved || facts.phone || !facts.namesKnown;
}

export function echoDescription(pin: 'auto' | 'on' | 'off', facts: EchoFacts): string {
  if (pin === 'on') return 'Включено вручную: убирает звук динамиков из вашего микрофона, чтобы собеседники не слышали себя. При разговоре через динамики включите у каждого участника.';
  if (pin === 'off') return 'Выключено вручную. С динамиками ваш микрофон может возвращать голоса собеседников. Чтобы убрать эхо, включите подавление у каждого участника.';
  if (facts.verdict === 'clean') return 'При проверке эхо не обнаружено. Если используете динамики, включите подавление у каждого участника.';
  if (facts.verdict === 'echo') return 'Проверка: звук из динамиков попадает в микрофон — подавление нужно.';
  const lead = facts.verdict === 'uncertain' ? 'Нет актуального результата проверки. ' : '';
  if (facts.outputMoved) return `${lead}Звук посреди звонка ушёл на другое устройство, а его ещё не проверяли — подавление включено, чтобы собеседники не слышали эхо.`;
  if (facts.phone) return `${lead}На телефоне динамик стоит рядом с микрофоном, поэтому подавление оставлено включённым.`;
  if (facts.namesKnown) return `${lead}Эта пара устройств ещё не проверена: подавление выключено, чтобы ваш голос не приглушался. Если микрофон начнёт повторять собеседников, подавление включится само в этом же звонке.`;
  return `${lead}${unnamedDevicesText()}, поэтому подавление включено: без названия пару не запомнить. Когда названия появятся, незнакомая пара пойдёт без подавления.`;
}

export function headphoneCheckText(inCall: boolean, measuring: boolean, verdict: EchoVerdict, pinned: boolean): string {
  const base = measuring
    ? 'Играем тихий сигнал и слушаем, вернётся ли он в микрофон. Пара секунд.'
    : inCall
      ? 'Во время звонка проверка недоступна — ей нужен микрофон.'
      : verdict === 'clean'
        ? 'Последняя проверка: наушники.'
        : verdict === 'echo'
          ? 'Последняя проверка: динамики.'
          : verdict === 'uncertain'
            ? 'Нет актуального результата проверки. Повторим после звонка.'
            : 'Ещё не измерено. Проверим сами после ближайшего звонка.';
  return pinned ? `${base} Переключатель задан вручную — проверка его не меняет.` : base;
}
