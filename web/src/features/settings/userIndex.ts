// The user window's search index: the harvested file, loaded on the first query, with the profile
// editor's page record and the places outside the window added, the records of other devices left out.
import { ELSEWHERE, entriesForDevice, indexFileSchema, type Device, type SearchRecord } from './search/records';

export const PROFILE_RECORD: SearchRecord = {
  раздел: 'profile',
  подпись: 'Основной профиль',
  описание: 'Аватар, баннер, цвет баннера, рамка аватара, бейджик, биография и статус — в окне профиля.',
  вид: 'раздел',
  номер: 0,
};

/** Settings that live outside the window: choosing one says where it is. */
export const ELSEWHERE_RECORDS: readonly SearchRecord[] = [
  {
    раздел: ELSEWHERE,
    подпись: 'Обновление QUORIN',
    описание: 'Обновление предлагается в заголовке окна: когда выходит новая версия, там появляется кнопка со стрелкой. Нажмите её, чтобы скачать и перезапустить.',
    вид: 'настройка',
    номер: 0,
    искать: ['обновление', 'обновить', 'новая версия', 'версия'],
    где: ['компьютер'],
  },
  {
    раздел: ELSEWHERE,
    подпись: 'Проверка орфографии',
    описание: 'Проверка орфографии включается в меню поля ввода: нажмите правой кнопкой по тексту и отметьте «Проверка орфографии».',
    вид: 'настройка',
    номер: 0,
    искать: ['орфография', 'правописание', 'опечатки', 'проверка правописания'],
    где: ['компьютер', 'браузер'],
  },
];

export const deviceOf = (flags: { shell: boolean; phone: boolean }): Device => (flags.phone ? 'телефон' : flags.shell ? 'компьютер' : 'браузер');

export async function loadUserIndex(device: Device, load: () => Promise<unknown> = () => import('./index/user.json').then((module) => module.default)): Promise<SearchRecord[]> {
  const file = indexFileSchema.parse(await load());
  return entriesForDevice([...file.записи, PROFILE_RECORD, ...ELSEWHERE_RECORDS], device);
}
