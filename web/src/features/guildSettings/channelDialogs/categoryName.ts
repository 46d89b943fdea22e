// Saving a category's name against the name the dialog opened with: a cleaned valid name, nothing
// when unchanged, or a refusal when it is invalid or another manager renamed it meanwhile.
import { createCategoryBody } from '../../../shared/wire/guilds';

export const INVALID_NAME = 'Введите название раздела: от 1 до 64 знаков.';
export const RENAMED_MEANWHILE = 'Название уже изменили. Нажмите «Сброс», чтобы загрузить новое значение.';

export type NameSave = { send: string } | { refusal: string } | null;

export function categoryNameSave(base: string, draft: string, current: string): NameSave {
  const parsed = createCategoryBody.safeParse({ name: draft });
  if (!parsed.success) return { refusal: INVALID_NAME };
  const name = parsed.data.name;
  if (name === base) return null;
  if (current !== base && current !== name) return { refusal: RENAMED_MEANWHILE };
  return { send: name };
}
