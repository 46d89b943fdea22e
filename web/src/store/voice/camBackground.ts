// The camera background the user chose: none, a blur, a drawn set, a catalogue photo or an own
// picture; stored as a short text, unknown or unreadable texts meaning none.

export type CamBackground =
  | { вид: 'нет' }
  | { вид: 'размытие'; сила: 'лёгкое' | 'сильное' }
  | { вид: 'набор'; id: string }
  | { вид: 'фото'; id: string }
  | { вид: 'свой'; id: string };

export interface CatalogueEntry {
  id: string;
  name: string;
  description: string;
}

export const PHOTO_BACKGROUNDS: readonly CatalogueEntry[] = [
  { id: 'beach', name: 'Пляж', description: 'Спокойный морской берег и мягкий вечерний свет.' },
  { id: 'office', name: 'Офис', description: 'Светлый кабинет с деревом и растениями.' },
  { id: 'room', name: 'Уютная комната', description: 'Тёплый свет, книжная полка и спокойная стена.' },
  { id: 'forest', name: 'Лес', description: 'Зелёный лес за деревянной террасой.' },
  { id: 'prison', name: 'В тюрьме', description: 'Камера с решётками и светом из окна.' },
  { id: 'cockpit', name: 'Кабина самолёта', description: 'Панель приборов и рассвет над облаками.' },
  { id: 'lamborghini', name: 'Салон Lamborghini', description: 'Тёмный спортивный салон с жёлтой строчкой.' },
  { id: 'bmw', name: 'Салон BMW', description: 'Кожаный салон, панорамная крыша и вечерний город.' },
  { id: 'orbital', name: 'На орбите', description: 'Земля за панорамным окном космической станции.' },
  { id: 'tokyo', name: 'Ночной город', description: 'Огни города за панорамным окном и мягкий свет комнаты.' },
];

export const DRAWN_BACKGROUNDS: readonly CatalogueEntry[] = [
  { id: 'плечо', name: 'Свет за плечом', description: 'Один источник сверху-сбоку, глубокая тень в противоположном углу. Так ставят свет в портрете.' },
  { id: 'глубина', name: 'Глубина', description: 'Переход от почти чёрного низа к тёплому верху. Ничего не происходит — и это его достоинство.' },
  { id: 'ореол', name: 'Ореол', description: 'Мягкое свечение за головой. Отделяет силуэт даже там, где сегментация ошиблась на волосах.' },
  { id: 'створ', name: 'Створ', description: 'Две тёмные плоскости и светлая щель между ними.' },
  { id: 'дым', name: 'Дым', description: 'Низкочастотный шум, растянутый в мягкие полосы.' },
  { id: 'ночь', name: 'Ночь', description: 'Тёмное поле с редкими пятнами боке, сильно расфокусированными.' },
];

export const NO_BACKGROUND: CamBackground = { вид: 'нет' };
const OWN_ID = /^[\w-]{1,80}$/;

const known = (list: readonly CatalogueEntry[], id: string) => list.some((entry) => entry.id === id);

/** The stored text's background; null when the text is no background at all. */
export function parseBackground(text: string | null): CamBackground | null {
  if (text === null) return null;
  if (text === 'нет') return NO_BACKGROUND;
  if (text === 'размытие') return { вид: 'размытие', сила: 'сильное' };
  if (text === 'размытие:лёгкое') return { вид: 'размытие', сила: 'лёгкое' };
  if (known(DRAWN_BACKGROUNDS, text)) return { вид: 'набор', id: text };
  if (text.startsWith('фото:') && known(PHOTO_BACKGROUNDS, text.slice(5))) return { вид: 'фото', id: text.slice(5) };
  if (text.startsWith('свой:') && OWN_ID.test(text.slice(5))) return { вид: 'свой', id: text.slice(5) };
  return null;
}

export function backgroundText(background: CamBackground): string {
  switch (background.вид) {
    case 'нет':
      return 'нет';
    case 'размытие':
      return background.сила === 'лёгкое' ? 'размытие:лёгкое' : 'размытие';
    case 'набор':
      return background.id;
    case 'фото':
      return `фото:${background.id}`;
    case 'свой':
      return `свой:${background.id}`;
  }
}

/** Same kind and id (a blur: the same strength). */
export function sameBackground(a: CamBackground, b: CamBackground): boolean {
  return backgroundText(a) === backgroundText(b);
}
