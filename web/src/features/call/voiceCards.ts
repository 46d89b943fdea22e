// What the voice bar's explanatory cards say about noise suppression and the short microphone path,
// and where a card goes beside its control.
import type { Rect } from '../../kit/placement';
import { denoiseOn, micStages, shortPathSavingMs, stagesMs, suppressorCostMs, type MicSettings, type ModelPath } from '../../store/voice';
import { engineName, type ShortPathState } from './voiceBarText';

const foot = (busy: boolean, on: boolean) => (busy ? 'Перестраиваем микрофон…' : `Нажмите, чтобы ${on ? 'выключить' : 'включить'}`);

export interface DenoiseCard {
  state: string;
  detail: string;
  text: string;
  cost: string | null;
  foot: string;
}

export function denoiseCard(settings: MicSettings & { running: string | null; busy: boolean }, path: ModelPath): DenoiseCard {
  const on = denoiseOn(settings.denoiser);
  const browser = settings.denoiser === 'browser';
  const cost = suppressorCostMs(path, settings);
  return {
    state: on ? 'Включено' : 'Выключено',
    detail: on ? engineName(settings.denoiser, settings.running) : browser ? 'браузерное подавление' : 'подавления нет',
    text: on
      ? 'Убирает постоянный фон: вентилятор, клавиатуру, улицу. Собеседники слышат голос, а не комнату.'
      : browser
        ? 'Фон приглушает только встроенное подавление браузера.'
        : 'Собеседники слышат всё, что слышит микрофон, вместе с фоном.',
    cost: !on ? null : cost === 0 ? 'Задержки почти не добавляет.' : settings.denoiser === 'deepfilter' ? `Добавляет около ${cost} мс к задержке голоса (оценка).` : `Добавляет ${cost} мс к задержке голоса.`,
    foot: foot(settings.busy, on),
  };
}

export interface ShortPathCard {
  state: string;
  text: string;
  обычный: number;
  короткий: number;
  сейчас: 'обычный' | 'короткий';
  note: string;
  foot: string;
}

export function shortPathCard(settings: MicSettings & { busy: boolean }, state: Exclude<ShortPathState, null>): ShortPathCard {
  return {
    state: state === 'on' ? 'Включён' : state === 'idle' ? 'Не применяется' : 'Выключен',
    text: `Голос доходит до собеседников на ${shortPathSavingMs(settings)} мс быстрее: обработка идёт в обход звукового движка браузера.`,
    обычный: stagesMs(micStages('graph', settings)),
    короткий: stagesMs(micStages('box', settings)),
    сейчас: state === 'on' ? 'короткий' : 'обычный',
    note: state === 'idle' ? 'Сейчас не работает на этом устройстве: звук идёт обычным путём, вас слышно.' : 'Обработка та же. Если путь откажет, звук сам вернётся на обычный.',
    foot: foot(settings.busy, state !== 'off'),
  };
}

export const CARD_GAP = 10;

const overlaps = (a: Rect, b: Rect) => a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;

/** Above the control, else at the viewport's bottom, inside the edges and off open popovers; null when no spot is free. */
export function cardPlace(control: Rect, card: { width: number; height: number }, viewport: { width: number; height: number }, popovers: readonly Rect[]): { left: number; top: number } | null {
  const left = Math.max(CARD_GAP, Math.min(control.left + control.width / 2 - card.width / 2, viewport.width - CARD_GAP - card.width));
  const above = control.top - CARD_GAP - card.height;
  const spots = [above >= CARD_GAP ? above : null, viewport.height - CARD_GAP - card.height].filter((top): top is number => top !== null && top >= CARD_GAP);
  const free = spots.find((top) => !popovers.some((popover) => overlaps({ left, top, width: card.width, height: card.height }, popover)));
  return free === undefined ? null : { left, top: free };
}
