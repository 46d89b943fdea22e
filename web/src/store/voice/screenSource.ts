// The shell's capture source as the picker lists it, and the description of it the store keeps
// while the share runs (shown in the controls and the stage).
export interface NativeSourceEntry {
  id: string;
  вид: 'screen' | 'window';
  имя: string;
  ширина: number;
  высота: number;
  pid: number | null;
  процесс: string | null;
  основной: boolean;
  значок: string | null;
}

export interface ScreenSourceDescription {
  name: string;
  icon: string | null;
  kind: 'window' | 'screen';
  process?: string;
}

const NAME_MAX = 512;
const ICON_MAX = 131_072;

// Control characters become spaces before white space is collapsed.
// eslint-disable-next-line no-control-regex
const clean = (text: string): string => text.replace(/[\u0000-\u001f\u007f-\u009f]/g, ' ').replace(/\s+/g, ' ').trim().slice(0, NAME_MAX);

export function sourceDescription(entry: NativeSourceEntry): ScreenSourceDescription {
  const kind = entry.вид === 'window' ? 'window' : 'screen';
  const name = clean(entry.имя) || (kind === 'window' ? 'Окно приложения' : 'Весь экран');
  const icon = typeof entry.значок === 'string' && entry.значок.startsWith('data:image/png') && entry.значок.length <= ICON_MAX ? entry.значок : null;
  if (kind === 'screen') return { name, icon, kind };
  return { name, icon, kind, process: clean(entry.процесс ?? '') || 'неизвестный процесс' };
}
