// The unread edge of the channel list: pills that point to mentions, unread channels and occupied
// voice rooms out of sight above or below, and bring the nearest one to the middle.
import { useEffect, useState, type RefObject } from 'react';
import { Avatar } from '../../kit/Avatar';
import { reducedMotion } from '../../kit/motion';
import { pluralForm } from '../../shared/plural';
import type { VoiceUser } from '../../store';

type Kind = 'упоминания' | 'непрочитанные' | 'голос';
interface Hidden {
  element: HTMLElement;
  kind: Kind;
  channelId: string;
}
interface Side {
  kind: Kind;
  nearest: HTMLElement;
  people: number;
  faces: VoiceUser[];
}

const WORDS: Record<Exclude<Kind, 'голос'>, string> = { упоминания: 'Новые упоминания', непрочитанные: 'Новые непрочитанные' };

function watched(scroller: HTMLElement, ownRoom: string | null, voice: Record<string, VoiceUser[]>): { element: HTMLElement; kind: Kind; channelId: string }[] {
  const rows: Hidden[] = [];
  for (const element of scroller.querySelectorAll<HTMLElement>('.channel[data-unread="true"]')) {
    const row = element.closest<HTMLElement>('[data-ch-id]');
    if (row) rows.push({ element: row, kind: element.dataset.mentioned === 'true' ? 'упоминания' : 'непрочитанные', channelId: row.dataset.chId as string });
  }
  for (const row of scroller.querySelectorAll<HTMLElement>('[data-ch-id][data-voice="true"]')) {
    const id = row.dataset.chId as string;
    if (id !== ownRoom && (voice[id]?.length ?? 0) > 0 && !rows.some((item) => item.element === row)) rows.push({ element: row, kind: 'голос', channelId: id });
  }
  return rows;
}

function sides(scroller: HTMLElement, ownRoom: string | null, voice: Record<string, VoiceUser[]>): { above: Side | null; below: Side | null } {
  const box = scroller.getBoundingClientRect();
  const style = getComputedStyle(scroller);
  const top = box.top + (parseFloat(style.scrollPaddingTop) || 0);
  const bottom = box.bottom - (parseFloat(style.scrollPaddingBottom) || 0);
  const above: Hidden[] = [];
  const below: Hidden[] = [];
  for (const row of watched(scroller, ownRoom, voice)) {
    const rect = row.element.getBoundingClientRect();
    if (rect.bottom <= top) above.push(row);
    else if (rect.top >= bottom) below.push(row);
  }
  const pick = (list: Hidden[], nearestLast: boolean): Side | null => {
    for (const kind of ['упоминания', 'непрочитанные', 'голос'] as const) {
      const found = list.filter((row) => row.kind === kind);
      if (found.length === 0) continue;
      const people = kind === 'голос' ? found.flatMap((row) => voice[row.channelId] ?? []) : [];
      return { kind, nearest: (nearestLast ? found.at(-1) : found[0])!.element, people: people.length, faces: people.slice(0, 3) };
    }
    return null;
  };
  return { above: pick(above, true), below: pick(below, false) };
}

export function JumpPills({ scroller, voiceStates, ownRoom }: { scroller: RefObject<HTMLElement | null>; voiceStates: Record<string, VoiceUser[]>; ownRoom: string | null }) {
  const [shown, setShown] = useState<{ above: Side | null; below: Side | null }>({ above: null, below: null });
  useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    let frame = 0;
    const recompute = () => {
      if (frame !== 0) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        setShown(sides(element, ownRoom, voiceStates));
      });
    };
    const mutations = new MutationObserver(recompute);
    mutations.observe(element, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-unread', 'data-mentioned'] });
    const resize = new ResizeObserver(recompute);
    resize.observe(element);
    element.addEventListener('scroll', recompute, { passive: true });
    window.addEventListener('quoval:строки-на-месте', recompute);
    recompute();
    return () => {
      mutations.disconnect();
      resize.disconnect();
      element.removeEventListener('scroll', recompute);
      window.removeEventListener('quoval:строки-на-месте', recompute);
      if (frame !== 0) cancelAnimationFrame(frame);
    };
  }, [scroller, voiceStates, ownRoom]);

  const pill = (side: Side | null, where: 'above' | 'below') => {
    if (!side) return null;
    const direction = where === 'above' ? 'выше' : 'ниже';
    const label = side.kind === 'голос' ? `В голосе ${direction}: ${side.people} ${pluralForm(side.people, ['человек', 'человека', 'человек'])}` : `${WORDS[side.kind]} ${direction}`;
    return (
      <button type="button" className="jump-pill" data-side={where} data-kind={side.kind} aria-label={label} onClick={() => side.nearest.scrollIntoView({ block: 'center', behavior: reducedMotion() ? 'auto' : 'smooth' })}>
        {side.kind === 'голос' ? (
          <>
            <span>В голосе · {side.people}</span>
            {side.faces.map((person) => (
              <Avatar key={person.id} name={person.name} seed={person.id} src={person.avatar ?? null} size={16} />
            ))}
          </>
        ) : (
          WORDS[side.kind]
        )}
      </button>
    );
  };
  return (
    <>
      {pill(shown.above, 'above')}
      {pill(shown.below, 'below')}
    </>
  );
}
