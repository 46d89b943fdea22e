// The menu of a person in the call: their usual entries and the guild's moderation, and, inside the
// user's own call, muting them for oneself, hiding their video and their volume up to 200 %.
import { useState } from 'react';
import { captureSessionOwner, useSession } from '../../services/session/useSession';
import type { Member } from '../../shared/wire/people';
import * as store from '../../store';
import { useVoice } from '../../store/voice';
import { memberMenuItems } from '../members';
import { ContextMenu, type MenuItem } from '../menus';

const VOLUME_STEP = 0.05;
const BOOSTED_ABOVE_PERCENT = 101;
const HOLD_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown']);

export interface ParticipantTarget {
  id: string;
  name: string;
  avatar: string | null;
}

export interface ParticipantMenuProps {
  target: ParticipantTarget;
  canControl: boolean;
  x: number;
  y: number;
  onClose(): void;
}

/** The slider follows the store except while the user holds it, so an echo of an older value does not jump it. */
function VolumeSlider({ id, name, guard }: { id: string; name: string; guard: () => boolean }) {
  const participant = useVoice((state) => state.participants.find((item) => item.identity === id && !item.isLocal));
  const [held, setHeld] = useState<number | null>(null);
  if (!participant) return null;
  const value = held ?? participant.volume;
  const percent = Math.round(value * 100);
  const blocked = participant.volumeBlocked;
  const release = () => setHeld(null);
  return (
    <div className="person-volume" data-boosted={percent > BOOSTED_ABOVE_PERCENT && !blocked ? '' : undefined}>
      <input
        type="range"
        min={0}
        max={2}
        step={VOLUME_STEP}
        value={value}
        aria-label={`Громкость ${name}`}
        aria-valuetext={`${percent}%`}
        onPointerDown={() => setHeld(value)}
        onPointerUp={release}
        onKeyDown={(event) => HOLD_KEYS.has(event.key) && setHeld(value)}
        onKeyUp={release}
        onBlur={release}
        onChange={(event) => {
          if (!guard()) return;
          const next = Number(event.target.value);
          setHeld((current) => (current === null ? null : next));
          useVoice.getState().setVolume(id, next);
        }}
      />
      <output>{percent}%</output>
      {blocked && percent > BOOSTED_ABOVE_PERCENT ? <p className="person-volume-note">Громче 100% сейчас не выходит: {blocked}</p> : null}
    </div>
  );
}

function callEntries(target: ParticipantTarget, guard: () => boolean): MenuItem[] {
  const voice = useVoice.getState();
  const participant = voice.participants.find((item) => item.identity === target.id && !item.isLocal);
  const volume = participant?.volume ?? 1;
  const items: MenuItem[] = [
    {
      label: volume === 0 ? 'Включить звук' : 'Заглушить для себя',
      sep: true,
      onClick: () => guard() && useVoice.getState().setVolume(target.id, volume === 0 ? 1 : 0),
    },
  ];
  if (participant?.camOn) {
    items.push({ label: voice.hiddenCams.includes(target.id) ? 'Показывать видео' : 'Скрыть видео для себя', onClick: () => guard() && useVoice.getState().toggleCamHidden(target.id) });
  }
  return items;
}

export function ParticipantMenu({ target, canControl, x, y, onClose }: ParticipantMenuProps) {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  // Entries of a menu left open across an account switch do nothing; the person entries guard their own opening.
  const [owner] = useState(() => captureSessionOwner());
  // Re-read on every render, so a volume set to 0 turns the first call entry into "Включить звук".
  useVoice((state) => state.participants.find((item) => item.identity === target.id)?.volume);
  useVoice((state) => state.hiddenCams);
  const [people] = useState(() => {
    const guild = store.useApp.getState().guild;
    const member: Member = guild?.members.find((item) => item.steamId64 === target.id) ?? { steamId64: target.id, name: target.name, avatar: target.avatar, nickname: null, role: 'member', online: true };
    return memberMenuItems(member, target.name, me);
  });
  const items = canControl ? [...people, ...callEntries(target, owner)] : people;
  return (
    <ContextMenu
      x={x}
      y={y}
      items={items}
      onClose={onClose}
      ariaLabel={target.name}
      header={target.name}
      footer={canControl ? <VolumeSlider id={target.id} name={target.name} guard={owner} /> : null}
    />
  );
}
