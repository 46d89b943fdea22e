// The conversation shortcuts under the rail's home button: an unread badge, a live mark for the
// user's own call and a speaking dot while someone else talks in it. Dropped entries leave slowly.
import { useEffect, useRef } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { useSession } from '../../../services/session/useSession';
import { orderBy } from '../../../shared/orderBy';
import * as store from '../../../store';
import { callPlaceText } from '../../../store/calls';
import { useVoice } from '../../../store/voice';
import { dmShortcuts, type DmShortcut } from './dmShortcuts';
import { useLeaving } from './useLeaving';

function Shortcut({ entry, leaving, speaking, onOpen }: { entry: DmShortcut; leaving: boolean; speaking: boolean; onOpen: (id: string) => void }) {
  const me = useSession((state) => state.user?.steamId64);
  const button = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    // Focus never stays on an entry on its way out.
    if (leaving && button.current === document.activeElement) button.current?.closest('.server-rail')?.querySelector<HTMLElement>('.rail-item.home')?.focus();
  }, [leaving]);
  const { dm, звонок, счёт } = entry;
  const others = dm.members.filter((member) => member.steamId64 !== me);
  const name = dm.name ?? others.map((member) => member.nickname ?? member.name).join(', ');
  const inCall = store.useApp((state) => state.voiceStates[dm.id]?.length ?? 0);
  const place = callPlaceText(dm.type === 'group' ? 'group' : 'direct', 'here', inCall).toLowerCase();
  const label = звонок ? `${name}, ${place}` : счёт > 0 ? `${name}: новые сообщения` : name;
  return (
    <button
      ref={button}
      type="button"
      className="rail-item rail-dm"
      aria-label={label}
      aria-hidden={leaving ? 'true' : undefined}
      tabIndex={leaving ? -1 : undefined}
      data-leaving={leaving ? 'true' : undefined}
      data-rail-card={`dm:${dm.id}`}
      data-unread={счёт > 0 ? 'true' : undefined}
      data-live={звонок ? 'true' : undefined}
      data-voice-here={speaking ? 'here' : undefined}
      onClick={() => onOpen(dm.id)}
    >
      <Avatar name={name} seed={others[0]?.steamId64 ?? dm.id} src={dm.type === 'group' ? dm.icon : others[0]?.avatar} size={46} />
      {счёт > 0 ? (
        <span className="rail-badge" aria-hidden="true">
          {счёт > 99 ? '99+' : счёт}
        </span>
      ) : null}
      {звонок ? <span className="rail-live" aria-hidden="true" /> : null}
    </button>
  );
}

export function DmShortcuts({ held, onOpen }: { held: string | null; onOpen: (id: string) => void }) {
  const dms = store.useApp((state) => state.dms);
  const dmOrder = store.useApp((state) => state.dmOrder);
  const unread = store.useApp((state) => state.unread);
  const mutes = store.useApp((state) => state.mutes);
  const callId = useVoice((state) => (state.channelId !== null && state.kind === 'dm' ? state.channelId : null));
  const othersSpeak = useVoice((state) => state.participants.some((person) => !person.isLocal && person.speaking));
  const shown = dmShortcuts({ ordered: orderBy(dms, dmOrder), unread, muted: (id) => store.isActiveMute(mutes[id]), callId, held });
  const listed = useLeaving(shown, (entry) => entry.dm.id);
  if (listed.length === 0) return null;
  return (
    <div className="rail-dms">
      {listed.map(({ item, leaving }) => (
        <Shortcut key={item.dm.id} entry={item} leaving={leaving} speaking={item.звонок && othersSpeak} onOpen={onOpen} />
      ))}
    </div>
  );
}
