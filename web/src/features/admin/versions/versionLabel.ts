// How the console names a client version: "{name}+{13 digits}" carries its build time.
const BUILD = /^(.*)\+(\d{13})$/;
const EPOCH_FLOOR = 1e12;

export function clientVersionLabel(version: string): string {
  if (version === '') return 'без номера';
  const parts = BUILD.exec(version);
  if (!parts) return version;
  const name = parts[1] === '' || parts[1] === '—' ? null : parts[1];
  const ms = Number(parts[2]);
  const built = ms > EPOCH_FLOOR ? new Date(ms).toLocaleString('ru-RU', { day: 'numeric', month: 'long', hour: '2-digit', minute: '2-digit' }) : null;
  const label = [name, built].filter((part) => part !== null).join(' · ');
  return label === '' ? 'версия неизвестна' : label;
}
