// Russian number agreement: the first form for 1, 21, 31 … (not 11), the second for 2–4, 22–24 …
// (not 12–14), the third otherwise.
export function множественное(n: number, формы: readonly [string, string, string]): string {
  const целое = Math.abs(Math.trunc(n));
  const по10 = целое % 10;
  const по100 = целое % 100;
  if (по10 === 1 && по100 !== 11) return формы[0];
  if (по10 >= 2 && по10 <= 4 && (по100 < 12 || по100 > 14)) return формы[1];
  return формы[2];
}

export function числоИСлово(n: number, формы: readonly [string, string, string]): string {
  return `${n} ${множественное(n, формы)}`;
}
