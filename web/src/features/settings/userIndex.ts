// The user window's search index: the harvested file, loaded on the first query, with the profile
// editor's page record added and the records of other devices left out.
import { entriesForDevice, indexFileSchema, type Device, type SearchRecord } from './search/records';

export const PROFILE_RECORD: SearchRecord = {
  раздел: 'profile',
  подпись: 'Основной профиль',
  описание: 'Аватар, баннер, цвет баннера, рамка аватара, бейджик, биография и статус — в окне профиля.',
  вид: 'раздел',
  номер: 0,
};

export const deviceOf = (flags: { shell: boolean; phone: boolean }): Device => (flags.phone ? 'телефон' : flags.shell ? 'компьютер' : 'браузер');

export async function loadUserIndex(device: Device, load: () => Promise<unknown> = () => import('./index/user.json').then((module) => module.default)): Promise<SearchRecord[]> {
  const file = indexFileSchema.parse(await load());
  return entriesForDevice([...file.записи, PROFILE_RECORD], device);
}
