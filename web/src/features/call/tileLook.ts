// How a call tile's person looks: badges, worn server tag and profile frame from the member record
// of the conversation or of the server, the frame the service said last winning over the record's.
import { useCallback, useSyncExternalStore } from 'react';
import type { ServerTag } from '../../kit/serverTagCard';
import type { Member } from '../../shared/wire/people';
import * as store from '../../store';
import { memberLook } from '../chat';

export interface TileLook {
  frame: string | null;
  badges: string[];
  tag: ServerTag | null;
}

const subscribeFrames = (listener: () => void) => store.avatarFrames.subscribe(listener);
const framesVersion = () => store.avatarFrames.версия();

/** The look of a call's people; a new function whenever the members or the frame cache change. */
export function useTileLooks(members: readonly Member[] | undefined): (person: store.VoiceUser) => TileLook {
  const version = useSyncExternalStore(subscribeFrames, framesVersion);
  return useCallback(
    (person: store.VoiceUser) => {
      const member = members?.find((item) => item.steamId64 === person.id) ?? null;
      const look = memberLook(member, { name: person.name, avatar: person.avatar, frame: person.frame, nameStyle: null }, { frame: store.avatarFrames.get(person.id), nameStyle: undefined });
      return { frame: look.frame, badges: look.badges, tag: look.tag };
    },
    // The version stands for the cache's contents, read through `get`.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [members, version],
  );
}
