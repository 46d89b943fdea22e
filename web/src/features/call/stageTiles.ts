// The tile lists both call stages draw: the people's tiles (only those with a picture while the
// stage shows video only), their cameras up to what the stage receives, and the members of the
// conversation being rung who are not in the call yet.
import { useMemo } from 'react';
import { cameraCeiling } from './cameraPlan';
import type { useCallPeople } from './callPeople';
import { ringTargets } from './stageTitle';
import { displayName, type RingPerson } from './tiles';

type CallPeople = ReturnType<typeof useCallPeople>;

const NO_RINGS: RingPerson[] = [];

interface TilesInput extends Pick<CallPeople, 'tilesOf' | 'ordered' | 'me'> {
  videoOnly: boolean;
  focused: string | null;
  visibleCams: readonly string[];
  received: readonly string[];
  hiddenCams: readonly string[];
}

export function useStageTiles({ tilesOf, ordered, me, videoOnly, focused, visibleCams, received, hiddenCams }: TilesInput) {
  return useMemo(() => {
    const ceiling = cameraCeiling({ focused, visible: visibleCams, received, hidden: hiddenCams, me });
    return tilesOf(ordered.filter((entry) => !videoOnly || entry.camOn || entry.sharing), ceiling);
  }, [tilesOf, ordered, videoOnly, focused, visibleCams, received, hiddenCams, me]);
}

/** The conversation's members being rung and not in the call; none where the stage rings nobody. */
export function useRungMembers({ dm, ringing, people, me, nicknames }: Pick<CallPeople, 'dm' | 'ringing' | 'people' | 'me' | 'nicknames'>, rings = true): RingPerson[] {
  const inCall = useMemo(() => new Set(people.map((person) => person.id)), [people]);
  return useMemo<RingPerson[]>(
    () => (rings ? ringTargets((dm?.members ?? []).map((member) => ({ id: member.steamId64, name: displayName(nicknames[member.steamId64], member.name), avatar: member.avatar ?? null })), ringing, inCall, me) : NO_RINGS),
    [rings, dm, ringing, inCall, me, nicknames],
  );
}
