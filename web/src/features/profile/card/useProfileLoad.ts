// The card's reading of one person: the live reading at once, a request only when it is needed,
// the failure text only when nothing live is on screen, and late answers of an older target inert.
import { useEffect, useState } from 'react';
import { запрос } from '../../../services/api/apiClient';
import * as store from '../../../store';
import { canDmStore, rememberLook, запомнитьЗаметку } from '../../../store/people';
import type { Profile } from './profileAnswer';
import { fetchProfile, liveProfile, profileKey, readingSuffices } from './profileLoad';

export type Loaded = { profile: Profile | null; failure: string | null; fromCache: boolean };

/** Whether the person's presence keeps a reading fresh: online and a friend or in one of the viewer's conversations. */
function keptFresh(personId: string): boolean {
  const state = store.useApp.getState();
  if (state.presence[personId] !== true) return false;
  return state.friends.some((friend) => friend.steamId64 === personId) || state.dms.some((dm) => dm.members.some((member) => member.steamId64 === personId));
}

export function useProfileLoad(personId: string, guildId: string | null, retry: number): Loaded {
  const key = profileKey(personId, guildId);
  const [loaded, setLoaded] = useState<Loaded & { key: string }>(() => ({ key, profile: liveProfile(key), failure: null, fromCache: liveProfile(key) !== null }));
  if (loaded.key !== key) setLoaded({ key, profile: liveProfile(key), failure: null, fromCache: liveProfile(key) !== null });
  useEffect(() => {
    let current = true;
    // A live reading is already on screen from the state taken for this key.
    if (readingSuffices(key, keptFresh(personId))) return;
    const path = `/api/users/${encodeURIComponent(personId)}/profile${guildId ? `?guildId=${encodeURIComponent(guildId)}` : ''}`;
    void fetchProfile(key, path, (target) => запрос(target)).then((result) => {
      if (!current) return;
      if (result.ok) {
        // Other views of the person agree with what the card was told.
        if (result.profile.note !== undefined) запомнитьЗаметку(personId, result.profile.note);
        if (result.profile.frame !== undefined) rememberLook(personId, { frame: result.profile.frame });
        if (result.profile.canDm !== undefined) canDmStore.set(personId, result.profile.canDm);
        setLoaded({ key, profile: result.profile, failure: null, fromCache: false });
      } else if (!liveProfile(key)) setLoaded({ key, profile: null, failure: result.text, fromCache: false });
    });
    return () => {
      current = false;
    };
  }, [key, personId, guildId, retry]);
  return loaded;
}
