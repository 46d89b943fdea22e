// The room's participants as the call views read them: a list that keeps its identity while only
// speaking flags change, and the speaking ids on their own, so that speech re-renders only the marks.
import { useRef } from 'react';
import { useVoice, type Participant } from '../../store/voice';

const sameApartFromSpeaking = (a: readonly Participant[], b: readonly Participant[]) =>
  a.length === b.length &&
  a.every((one, index) => {
    const other = b[index];
    return one.identity === other.identity && one.muted === other.muted && one.camOn === other.camOn && one.sharingScreen === other.sharingScreen && one.isLocal === other.isLocal;
  });

export function useStableParticipants(): readonly Participant[] {
  const kept = useRef<readonly Participant[]>([]);
  return useVoice((state) => {
    if (!sameApartFromSpeaking(kept.current, state.participants)) kept.current = state.participants;
    return kept.current;
  });
}

/** The speaking identities joined with ",", the local participant named by the user's own id. */
export function useSpeakingCsv(me: string | null): string {
  return useVoice((state) =>
    state.participants
      .filter((participant) => participant.speaking)
      .map((participant) => (participant.isLocal && me ? me : participant.identity))
      .sort()
      .join(','),
  );
}
