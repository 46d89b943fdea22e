// Russian number agreement: the first form for 1, 21, 31 … (not 11), the second for 2–4, 22–24 …
// (not 12–14), the third otherwise.
export function pluralForm(n: number, forms: readonly [string, string, string]): string {
  const whole = Math.abs(Math.trunc(n));
  const lastDigit = whole % 10;
  const lastTwoDigits = whole % 100;
  if (lastDigit === 1 && lastTwoDigits !== 11) return forms[0];
  if (lastDigit >= 2 && lastDigit <= 4 && (lastTwoDigits < 12 || lastTwoDigits > 14)) return forms[1];
  return forms[2];
}

export function countWithWord(n: number, forms: readonly [string, string, string]): string {
  return `${n} ${pluralForm(n, forms)}`;
}
