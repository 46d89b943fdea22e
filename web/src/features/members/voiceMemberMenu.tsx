// The menu of a person sitting in a voice room: the person and moderation items, and, inside the
// user's own call, what the user hears and sees of that person.
import type { ReactNode } from 'react';
import type { MenuItem } from '../menus';
import type { Member } from '../../shared/wire/people';
import * as store from '../../store';
import { useVoice } from '../../store/voice';
import { memberMenuItems } from './memberMenu';

const VOLUME_STEP = 0.05;
const BOOSTED_ABOVE_PERCENT = 101;

export interface VoiceMemberMenu {
  items: MenuItem[];
  /** The volume slider, inside the user's call only. */
  footer: ReactNode;
}

/** The person's participant record when the user sits in that room's call with them. */
function participantInCall(channelId: string, personId: string, me: string) {
  const voice = useVoice.getState();
  if (personId === me || !voice.connected || voice.kind !== 'channel' || voice.channelId !== channelId) return null;
  return voice.participants.find((participant) => participant.identity === personId && !participant.isLocal) ?? null;
}

export function PersonVolume({ identity, name }: { identity: string; name: string }) {
  const participant = useVoice((state) => state.participants.find((item) => item.identity === identity));
  if (!participant) return null;
  const percent = Math.round(participant.volume * 100);
  return (
    <div className="person-volume" data-boosted={percent > BOOSTED_ABOVE_PERCENT ? '' : undefined}>
      <input
        type="range"
        min={0}
        max={2}
        step={VOLUME_STEP}
        value={participant.volume}
        aria-label={`Громкость «${name}»`}
        aria-valuetext={`${percent}%`}
        onChange={(event) => useVoice.getState().setVolume(identity, Number(event.target.value))}
      />
      <output>{percent}%</output>
      {participant.volumeBlocked ? <p className="person-volume-note">Громче 100% сейчас не выходит: {participant.volumeBlocked}</p> : null}
    </div>
  );
}

export function voiceMemberMenu(person: store.VoiceUser, channelId: string, me: string): VoiceMemberMenu {
  const guild = store.useApp.getState().guild;
  const member: Member = guild?.members.find((item) => item.steamId64 === person.id) ?? { steamId64: person.id, name: person.name, avatar: person.avatar ?? null, nickname: null, role: 'member', online: true };
  const items = memberMenuItems(member, person.name, me);
  const participant = participantInCall(channelId, person.id, me);
  if (!participant) return { items, footer: null };
  const voice = useVoice.getState();
  const local: MenuItem[] = [
    {
      label: participant.volume === 0 ? 'Включить звук' : 'Заглушить для себя',
      sep: true,
      onClick: () => useVoice.getState().setVolume(person.id, participant.volume === 0 ? 1 : 0),
    },
  ];
  if (participant.camOn) {
    local.push({ label: voice.hiddenCams.includes(person.id) ? 'Показывать видео' : 'Скрыть видео для себя', onClick: () => useVoice.getState().toggleCamHidden(person.id) });
  }
  return { items: [...items, ...local], footer: <PersonVolume identity={person.id} name={person.name} /> };
}
