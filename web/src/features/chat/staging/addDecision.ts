// Whether files may be added to a message now, and the phrases that say why not or how many fit.
import { countWithWord, склонение } from '../../../shared/text';

export type AddRefusal = 'чтение' | 'тайм-аут' | 'право' | 'загрузка' | 'полно';

export interface AddState {
  readOnly: boolean;
  timedOut: boolean;
  mayAttach: boolean;
  uploading: boolean;
  staged: number;
  limit: number;
  /** 0 when a drag does not tell its files. */
  files: number;
}

export type AddDecision = { ok: true; влезет: number } | { ok: false; why: AddRefusal };

export function decideAdd(state: AddState): AddDecision {
  if (state.readOnly) return { ok: false, why: 'чтение' };
  if (state.timedOut) return { ok: false, why: 'тайм-аут' };
  if (!state.mayAttach) return { ok: false, why: 'право' };
  if (state.uploading) return { ok: false, why: 'загрузка' };
  const room = state.limit - state.staged;
  if (room <= 0) return { ok: false, why: 'полно' };
  return { ok: true, влезет: state.files === 0 ? room : Math.min(state.files, room) };
}

/** "не больше N вложения" for one, "вложений" otherwise. */
export const atMostPhrase = (limit: number) => `не больше ${limit} ${limit === 1 ? 'вложения' : 'вложений'}`;

export const FULL_TEXT = (limit: number) => `В одно сообщение помещается ${atMostPhrase(limit)}.`;

export const REFUSAL_LINES: Record<Exclude<AddRefusal, 'полно'>, string> = {
  'чтение': 'в этом канале можно только читать.',
  'тайм-аут': 'вы в тайм-ауте на этом сервере.',
  'право': 'в этом канале нельзя прикреплять файлы.',
  'загрузка': 'дождитесь окончания текущей загрузки.',
};

const FILES: [string, string, string] = ['файл', 'файла', 'файлов'];

/** The name of one file, else the count of files. */
export const filesLabel = (files: readonly { name: string }[]) => (files.length === 1 ? files[0].name : countWithWord(files.length, FILES));

export const cutNote = (taken: number, limit: number) =>
  `${taken === 1 ? 'Взяли только первый' : `Взяли первые ${taken}`}: в одно сообщение помещается ${atMostPhrase(limit)}.`;

export const filesWord = (n: number) => склонение(n, FILES);
