// The people of one call as every call view reads them: their voice states (or the room's
// participants before the store has any), matched with the room, named, and turned into tiles.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { useSession } from '../../services/session/useSession';
import { сравнитьИмена } from '../../shared/text';
import * as store from '../../store';
import { useVoice, type Participant } from '../../store/voice';
import { orderCallTiles } from './callGrid';
import { tileCameraState, type CameraCeiling } from './cameraPlan';
import { speakingSourceOf, useStableParticipants } from './participants';
import { displayName, type TileData } from './tiles';
import { useTileLooks } from './tileLook';

const NO_PEOPLE: readonly store.VoiceUser[] = [];

/** Where the user stands toward this call. */
export function usePlace(channelId: string) {
  return useVoice(
    useShallow((state) => {
      const connectedHere = state.connected && state.channelId === channelId;
      const presentHere = connectedHere || (state.лестница && state.звонокЛестницы?.channelId === channelId);
      const joiningHere = (state.connecting && state.channelId === channelId) || state.восстановление?.channelId === channelId;
      return { connectedHere, presentHere, joiningHere, reconnecting: state.reconnecting || state.лестница, channelCall: state.kind === 'channel' };
    }),
  );
}

export function useCallView() {
  return useVoice(useShallow((state) => ({ speakerView: state.speakerView, hideSelfView: state.hideSelfView, hideNonVideo: state.hideNonVideo, hiddenCams: state.hiddenCams })));
}

/** The room's participants as voice users, for the time before the store lists the call's voice states. */
export const peopleFromParticipants = (participants: readonly Participant[], me: string | null): store.VoiceUser[] =>
  participants.map((participant) => ({
    id: participant.isLocal && me ? me : participant.identity,
    name: participant.name || participant.identity,
    avatar: null,
    muted: participant.muted,
    deafened: false,
    sharing: participant.sharingScreen,
    cam: participant.camOn,
    srvMuted: false,
    srvDeafened: false,
  }));

export interface OrderedEntry {
  person: store.VoiceUser;
  participant: Participant | undefined;
  name: string;
  camOn: boolean;
  sharing: boolean;
}

/**
 * One call's people: `withFallback` lists the room's participants while the store has no voice states
 * for the call yet. Tiles are ordered by who was heard last once any camera is on.
 */
export function useCallPeople(channelId: string, withFallback = false) {
  const user = useSession((state) => state.user);
  const me = user?.steamId64 ?? null;
  const stored = store.useApp((state) => state.voiceStates[channelId] ?? NO_PEOPLE);
  const nicknames = store.useApp((state) => state.friendNicknames);
  const dm = store.useApp((state) => state.dms.find((item) => item.id === channelId));
  const ringing = store.useApp((state) => state.звоним[channelId]);
  const guildMembers = store.useApp((state) => (state.guild?.channels.some((channel) => channel.id === channelId) ? state.guild.members : undefined));
  const looks = useTileLooks(dm?.members ?? guildMembers);
  const place = usePlace(channelId);
  const view = useCallView();
  const own = useVoice(useShallow((state) => ({ muted: state.selfMuted || state.selfDeafened, deafened: state.selfDeafened })));
  const participants = useStableParticipants();
  const people = useMemo(
    () => (withFallback && stored.length === 0 && place.presentHere ? peopleFromParticipants(participants, me) : stored),
    [withFallback, stored, place.presentHere, participants, me],
  );
  const localIdentity = participants.find((participant) => participant.isLocal)?.identity ?? null;
  const speakingSource = useMemo(() => speakingSourceOf(me), [me]);
  // Last time each person was heard: a history that orders tiles, never a reason to render.
  const [heardAt] = useState(() => new Map<string, number>());
  useEffect(() => {
    const note = () => speakingSource.read().forEach((id) => heardAt.set(id, Date.now()));
    note();
    return speakingSource.subscribe(note);
  }, [speakingSource, heardAt]);

  const byIdentity = useMemo(() => new Map(participants.map((participant) => [participant.isLocal && me ? me : participant.identity, participant])), [participants, me]);
  const ordered = useMemo<OrderedEntry[]>(() => {
    const list = people.map((person) => {
      const participant = byIdentity.get(person.id);
      return { person, participant, name: displayName(nicknames[person.id], person.name), camOn: person.cam || (participant?.camOn ?? false), sharing: person.sharing || (participant?.sharingScreen ?? false) };
    });
    if (!list.some((entry) => entry.participant?.camOn)) return list;
    return orderCallTiles(list.map((entry) => ({ ...entry, id: entry.person.id })), heardAt, сравнитьИмена);
  }, [people, byIdentity, nicknames, heardAt]);

  /** The tiles of the shown entries under the camera ceiling. */
  const tilesOf = useCallback(
    (entries: readonly OrderedEntry[], ceiling: CameraCeiling): TileData[] =>
      entries.map(({ person, participant, name, sharing }) => {
      const mine = person.id === me && place.connectedHere;
      const camera = tileCameraState({ id: person.id, voiceCam: person.cam, participant, ceiling, me, hideSelfView: view.hideSelfView });
      return {
        id: person.id,
        name,
        avatar: person.avatar ?? null,
        own: person.id === me,
        muted: mine ? own.muted : person.muted || (participant?.muted ?? false),
        deafened: mine ? own.deafened : person.deafened,
        sharing,
        ...camera,
        ...looks(person),
      };
    }),
    [looks, me, place.connectedHere, own.muted, own.deafened, view.hideSelfView],
  );

  return { user, me, people, nicknames, dm, ringing, place, view, participants, localIdentity, speakingSource, ordered, tilesOf };
}
