// The in-page push-to-talk key's name as the voice page shows it.
export function pttKeyName(code: string): string {
  if (code === '') return 'Не задано';
  if (code === 'Space') return 'Пробел';
  return code.replace(/^(Key|Digit|Arrow)/, '');
}
