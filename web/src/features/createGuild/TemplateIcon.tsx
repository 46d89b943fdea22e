// The picture on a template's row.
import { BookOpen, GameController, Heart, House, Palette, Pencil, type Icon } from '@phosphor-icons/react';

function AppleMark({ size }: { size: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={1.8} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d="M12 7.5c-1.6-1.3-4.6-1.5-6.2.6-1.9 2.5-.9 7.4 1.6 10.4 1.4 1.7 2.7 1.9 4.6 1.1 1.9.8 3.2.6 4.6-1.1 2.5-3 3.5-7.9 1.6-10.4-1.6-2.1-4.6-1.9-6.2-.6Z" />
      <path d="M12 7.5c0-2 .8-3.6 2.6-4.5" />
    </svg>
  );
}

const ICONS: Record<string, Icon> = { blank: Pencil, gaming: GameController, friends: Heart, club: BookOpen, community: House, creators: Palette };

export function TemplateIcon({ id, size = 24 }: { id: string; size?: number }) {
  if (id === 'study') return <AppleMark size={size} />;
  const Picture = ICONS[id] ?? Pencil;
  return <Picture size={size} aria-hidden="true" />;
}
