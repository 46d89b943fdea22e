// `OutgoingRing`: plays the outgoing ringtone while its rule holds, and stops only the ring it started.
import { useEffect, useRef } from 'react';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import { useVoice } from '../../../store/voice';
import { startRing, stopRing } from '../../sounds';
import { outgoingRingWanted } from './outgoingRing';

const NOBODY: readonly { id: string }[] = [];

export function OutgoingRing() {
  const userId = useSession((state) => state.user?.steamId64 ?? null);
  const connected = useVoice((state) => state.connected);
  const kind = useVoice((state) => state.kind);
  const channelId = useVoice((state) => state.channelId);
  const people = store.useApp((state) => (channelId ? (state.voiceStates[channelId] ?? NOBODY) : NOBODY));
  const rings = store.useApp((state) => (channelId ? state.звоним[channelId] : undefined));
  const wanted = outgoingRingWanted({ connected, kind, channelId, userId, people, rings });
  const playing = useRef(false);
  useEffect(() => {
    if (wanted && !playing.current) startRing('out');
    else if (!wanted && playing.current) stopRing();
    playing.current = wanted;
  }, [wanted]);
  useEffect(
    () => () => {
      if (playing.current) stopRing();
    },
    [],
  );
  return null;
}
