// What a right click on a message adds before its actions: copying the selected text under the
// pointer, the picture's entries, then opening or copying the link under it.
import type { MenuItem } from '../../menus';
import { selectionUnder } from '../../menus';
import { safeHref } from '../markdown/safeAddress';
import { imageEntries, imageUnder, type ImageUnder } from '../attachments/imageEntries';

export interface UnderPointer {
  selected: string | null;
  link: string | null;
  image?: ImageUnder | null;
}

export function underPointer(target: Element, x: number, y: number): UnderPointer {
  const text = document.getSelection()?.toString() ?? '';
  const anchor = target.closest('a[href]');
  return { selected: text !== '' && selectionUnder(x, y) ? text : null, link: anchor ? safeHref(anchor.getAttribute('href') ?? '') : null, image: imageUnder(target) };
}

export function withPointerEntries(under: UnderPointer | null, items: MenuItem[], act: { copy(text: string): void; open(address: string): void }): MenuItem[] {
  const entries: MenuItem[] = [];
  const { selected, link, image } = under ?? { selected: null, link: null, image: null };
  if (selected) entries.push({ label: 'Копировать', onClick: () => act.copy(selected) });
  if (image) entries.push(...imageEntries(image, act).map((item, index) => (index === 0 && entries.length > 0 ? { ...item, sep: true } : item)));
  if (link) {
    entries.push({ label: 'Открыть ссылку', sep: entries.length > 0, onClick: () => act.open(link) });
    entries.push({ label: 'Скопировать ссылку', onClick: () => act.copy(link) });
  }
  if (entries.length === 0) return items;
  return [...entries, ...items.map((item, index) => (index === 0 ? { ...item, sep: true } : item))];
}
