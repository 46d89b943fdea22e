// The message menu's entries for the picture under the pointer: an outside picture is opened or its
// address copied; one of ours is copied as a picture or saved.
import type { MenuItem } from '../../menus';
import { save } from '../download/download';
import { clipboardTakesImages } from './copyImage';
import { copyPicture } from './Lightbox';

export interface ImageUnder {
  address: string;
  name: string;
}

export function imageUnder(target: Element): ImageUnder | null {
  const picture = target.closest<HTMLImageElement>('.msg img');
  if (!picture) return null;
  const address = picture.dataset.address ?? picture.getAttribute('src') ?? '';
  return address === '' ? null : { address, name: picture.dataset.name ?? 'картинка' };
}

const ours = (address: string) => address.startsWith('/') || address.startsWith('data:') || address.startsWith('blob:');

export function imageEntries(image: ImageUnder, act: { copy(text: string): void; open(address: string): void }): MenuItem[] {
  if (!ours(image.address)) {
    return [
      { label: 'Открыть картинку', onClick: () => act.open(image.address) },
      { label: 'Копировать адрес картинки', onClick: () => act.copy(image.address) },
    ];
  }
  return [
    ...(clipboardTakesImages() ? [{ label: 'Копировать картинку', onClick: () => void copyPicture(image.address) }] : []),
    { label: 'Скачать картинку', onClick: () => void save(image.address, image.name, { сПропуском: true }) },
  ];
}
