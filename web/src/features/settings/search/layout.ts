// A query typed with the other keyboard layout: the same keys read in the other alphabet.
const LATIN = "qwertyuiop[]asdfghjkl;'zxcvbnm,.`";
const CYRILLIC = 'йцукенгшщзхъфывапролджэячсмитьбюё';

/** The query with every key of one layout read in the other; null when no key changed. */
export function swapLayout(query: string): string | null {
  let changed = false;
  let out = '';
  for (const ch of query.toLowerCase()) {
    const latin = LATIN.indexOf(ch);
    const cyrillic = latin < 0 ? CYRILLIC.indexOf(ch) : -1;
    if (latin >= 0) out += CYRILLIC[latin];
    else if (cyrillic >= 0) out += LATIN[cyrillic];
    else {
      out += ch;
      continue;
    }
    changed = true;
  }
  return changed ? out : null;
}
