// The search records of a rendered settings page, each with the element a jump lands on. The same
// rules build the index files from every page rendered in a browser.
import type { SearchRecord } from './records';

export interface HarvestedRecord {
  запись: SearchRecord;
  element: HTMLElement;
}

const CANDIDATES = [
  '.settings-panel-head',
  'h3.set-h',
  'h3.set-section-title',
  '.set-grouphead',
  '.form-group-h',
  '[data-поиск-подраздел]',
  '[data-настройка]',
  '.set-row',
  '.roles-perm',
  '.form-row',
  '.set-field',
].join(', ');
const SKIPPED = "[data-поиск-нет], [hidden], [aria-hidden='true']";
const LEFT_OUT = "b, .set-range-def, .set-count, button, svg, [aria-hidden='true']";
const CONTAINERS = ".set-section, .form-group, [data-поиск-секция]";

/** The element's own visible words, without its bold parts, counts, buttons and icons. */
export function textOf(element: Element | null | undefined): string {
  if (!element) return '';
  let text = '';
  const walk = (node: Node) => {
    for (const child of node.childNodes) {
      if (child.nodeType === Node.TEXT_NODE) text += child.textContent ?? '';
      else if (child instanceof Element && !child.matches(LEFT_OUT)) walk(child);
    }
  };
  walk(element);
  return text.replace(/\s+/g, ' ').trim().replace(/:$/, '').trim().normalize('NFC');
}

const attr = (element: Element | null | undefined, name: string) => element?.getAttribute(name)?.trim().normalize('NFC') || '';
const first = (...texts: string[]) => texts.find((text) => text !== '') ?? '';

interface Read {
  вид: SearchRecord['вид'];
  подпись: string;
  описание?: string;
  цель?: HTMLElement;
}

function nextOf(element: Element, selector: string): HTMLElement | undefined {
  const next = element.nextElementSibling;
  return next instanceof HTMLElement && next.matches(selector) ? next : undefined;
}

function read(element: HTMLElement): Read | null {
  const q = (selector: string) => element.querySelector(selector);
  if (element.matches('.settings-panel-head')) return { вид: 'раздел', подпись: textOf(q('h2, h4')), описание: textOf(q('p')) };
  if (element.matches('h3.set-h, h3.set-section-title, .form-group-h')) return { вид: 'подраздел', подпись: textOf(element) };
  if (element.matches('[data-поиск-подраздел]')) return { вид: 'подраздел', подпись: first(attr(element, 'data-поиск-подраздел'), textOf(element)) };
  if (element.matches('.set-grouphead')) {
    const own = q('b')?.textContent?.replace(/\s+/g, ' ').trim().normalize('NFC') ?? '';
    return { вид: 'подраздел', подпись: first(own, textOf(element)), описание: textOf(q('i')), цель: nextOf(element, '.set-card, [data-поиск-секция]') };
  }
  if (element.matches('[data-настройка]')) {
    const подпись = first(attr(element, 'data-настройка'), textOf(q('[data-настройка-подпись]')), attr(element, 'aria-label'), attr(q('[aria-label]'), 'aria-label'), textOf(element));
    return { вид: 'настройка', подпись, описание: textOf(q('[data-настройка-описание]')) };
  }
  if (element.matches('.set-row')) return { вид: 'настройка', подпись: textOf(q('.set-row-label')), описание: textOf(q('.set-row-desc')) };
  if (element.matches('.roles-perm')) return { вид: 'настройка', подпись: textOf(q('.roles-perm-label')), описание: textOf(q('.roles-perm-desc')) };
  if (element.matches('.form-row')) {
    return {
      вид: 'настройка',
      подпись: first(textOf(q('.settings-label')), attr(q('[aria-label]'), 'aria-label'), textOf(q('.form-check-label'))),
      описание: first(textOf(q('.form-hint:not(.form-hint-warn)')), textOf(q('.form-check-desc'))),
    };
  }
  if (element.querySelector('.set-row')) return null;
  const range = element.closest<HTMLElement>('.set-range') ?? undefined;
  return { вид: 'настройка', подпись: textOf(q('.set-field-label')), описание: first(textOf(q('.set-hint')), textOf(range?.querySelector('.set-hint'))), цель: range };
}

export function harvestPage(root: HTMLElement, раздел: string): HarvestedRecord[] {
  const out: HarvestedRecord[] = [];
  const taken: HTMLElement[] = [];
  const headings = new Map<Element, string>();
  const containerOf = (element: Element): Element => element.parentElement?.closest(CONTAINERS) ?? root;
  const inside = (element: Element) => root.contains(element) && element !== root;
  // Some engines list a selector group by selector; the rules need document order.
  const candidates = [...root.querySelectorAll<HTMLElement>(CANDIDATES)].sort((a, b) => (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
  for (const element of candidates) {
    const hidden = element.closest(SKIPPED);
    if (hidden && (inside(hidden) || hidden === root)) continue;
    if (taken.some((outer) => outer.contains(element))) continue;
    const found = read(element);
    if (!found || found.подпись === '') continue;
    taken.push(element);
    const запись: SearchRecord = { раздел, подпись: found.подпись, вид: found.вид, номер: out.filter((earlier) => earlier.запись.вид === found.вид && earlier.запись.подпись === found.подпись).length };
    if (found.вид === 'подраздел') headings.set(containerOf(element), found.подпись);
    if (found.вид === 'настройка') {
      for (let container: Element | null = containerOf(element); container; container = container === root ? null : containerOf(container)) {
        const heading = headings.get(container);
        if (heading) {
          запись.подраздел = heading;
          break;
        }
      }
    }
    if (found.описание && found.описание !== found.подпись) запись.описание = found.описание;
    const когда = attr(element.closest('[data-поиск-когда]'), 'data-поиск-когда');
    if (когда) Object.assign(запись, { когда, условно: true as const });
    const искать = attr(element, 'data-поиск').split(',').map((word) => word.trim()).filter(Boolean);
    if (искать.length > 0) запись.искать = искать;
    const вкладка = attr(element.closest('[data-поиск-вкладка]'), 'data-поиск-вкладка');
    if (вкладка) запись.вкладка = вкладка;
    out.push({ запись: canonical(запись), element: found.цель ?? element });
  }
  return out;
}

/** The record's fields in one fixed order, so that harvests compare as text. */
export function canonical(record: SearchRecord): SearchRecord {
  const order: (keyof SearchRecord)[] = ['раздел', 'подраздел', 'подпись', 'описание', 'вид', 'номер', 'когда', 'условно', 'искать', 'вкладка', 'где'];
  return Object.fromEntries(order.filter((key) => record[key] !== undefined).map((key) => [key, record[key]])) as SearchRecord;
}
