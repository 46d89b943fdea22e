// What the "+" menu offers in one place, and which of its items are closed and why.
import type { PlusItem } from './PlusMenu';
import type { ComposerRights } from './rights';

export interface PlusPlace {
  narrow: boolean;
  /** A one-to-one conversation: no polls there. */
  direct: boolean;
  uploading: boolean;
  frozen: boolean;
  slowWait: boolean;
  timedOut: boolean;
  rights: Pick<ComposerRights, 'readOnly' | 'mayAttach' | 'mayPoll'>;
}

export function plusItems(place: PlusPlace): PlusItem[] {
  const { rights } = place;
  const items: PlusItem[] = [
    {
      label: 'Прикрепить файл',
      disabled: place.uploading || place.frozen || !rights.mayAttach,
      tip: rights.mayAttach ? undefined : 'В этом канале нельзя прикреплять файлы',
      id: 'attach',
    },
  ];
  if (!place.direct) {
    items.push({
      label: 'Создать опрос',
      disabled: place.timedOut || place.slowWait || rights.readOnly || !rights.mayPoll,
      tip: rights.mayPoll ? undefined : 'В этом канале нельзя заводить опросы',
      id: 'poll',
    });
  }
  if (place.narrow) {
    items.push({ label: 'GIF', disabled: place.frozen || !rights.mayAttach, tip: rights.mayAttach ? undefined : 'В этом канале нельзя прикладывать файлы', id: 'gif' });
    items.push({ label: 'Стикеры', disabled: place.frozen, id: 'stickers' });
  }
  return items;
}
