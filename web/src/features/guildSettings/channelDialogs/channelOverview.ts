// A channel's overview as the dialog edits it: the form read from a channel record, and what a save
// sends — the changed fields, or a refusal when the name is empty or another manager changed the
// same field meanwhile.
import type { Channel } from '../../../shared/wire/guilds';
import { draftPatch } from '../../settings';

export const NAME_REQUIRED = 'Введите название канала.';
export const CHANGED_MEANWHILE = 'Эти настройки уже изменил другой участник. Нажмите «Сброс», чтобы увидеть новые значения.';
const VOICE_LIMIT_MAX = 30;

export type OverviewForm = Record<string, string | number | boolean>;

export function overviewForm(channel: Channel): OverviewForm {
  const form: OverviewForm = { name: channel.name.trim(), private: channel.private === true };
  if (channel.type === 'text') {
    form.topic = (channel.topic ?? '').trim();
    form.defaultArchiveMinutes = channel.defaultArchiveMinutes ?? 1440;
    form.defaultThreadSlowmode = channel.defaultThreadSlowmode ?? 0;
  }
  form.slowmode = channel.slowmode ?? 0;
  form.nsfw = channel.nsfw === true;
  if (channel.type === 'voice') form.userLimit = Math.min(VOICE_LIMIT_MAX, Math.max(1, channel.userLimit || VOICE_LIMIT_MAX));
  return form;
}

/** The draft as it is sent: trimmed texts, the limit held within 1 to 30. */
export function cleanForm(draft: OverviewForm): OverviewForm {
  const clean: OverviewForm = { ...draft, name: String(draft.name).trim() };
  if (typeof draft.topic === 'string') clean.topic = draft.topic.trim();
  if (typeof draft.userLimit === 'number') clean.userLimit = Math.min(VOICE_LIMIT_MAX, Math.max(1, Math.round(draft.userLimit)));
  return clean;
}

export type OverviewSave = { send: Record<string, unknown> } | { refusal: string } | null;

export function overviewSave(base: OverviewForm, draft: OverviewForm, current: OverviewForm): OverviewSave {
  const clean = cleanForm(draft);
  const { patch, conflicts } = draftPatch(base, clean, current);
  if (Object.keys(patch).length === 0) return null;
  if (clean.name === '') return { refusal: NAME_REQUIRED };
  if (conflicts.length > 0) return { refusal: CHANGED_MEANWHILE };
  if (patch.topic === '') patch.topic = null;
  return { send: patch };
}

export const isDirty = (base: OverviewForm, draft: OverviewForm, current: OverviewForm): boolean =>
  Object.keys(draftPatch(base, cleanForm(draft), current).patch).length > 0;
