// Russian typesetting of the public texts: no line may break inside a number group, before a dash,
// between a number and its word, or after a one-letter preposition or conjunction.
const NBSP = '\u00a0';

export function publicTypeset(text: string): string {
  let out = text.replace(/ ([—–])/g, `${NBSP}$1`);
  out = out.replace(/(\d) (?=\d{3}(?!\d))/g, `$1${NBSP}`);
  out = out.replace(/(^|[\s«(])(\d+) (?=[а-яё]{2})/giu, `$1$2${NBSP}`);
  // Twice, so that chains such as "и в" are caught: the first pass consumes the space the second needs.
  for (let pass = 0; pass < 2; pass += 1) out = out.replace(/(^|[\s«(])([авикосуя]) /giu, `$1$2${NBSP}`);
  return out;
}
