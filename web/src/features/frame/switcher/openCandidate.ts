// Opening a jump-box row: the place it names, with a voice channel joined as a channel call.
import * as store from '../../../store';
import type { Candidate } from './candidates';

export function openCandidate(candidate: Candidate): void {
  if (candidate.kind === 'dm') return store.selectDm(candidate.id);
  if (candidate.kind === 'guild') return void store.selectGuild(candidate.id);
  if (candidate.kind === 'text') {
    store.goGuild(true);
    store.selectChannel(candidate.id);
    return;
  }
  store.goGuild(false);
  const voice = store.mediaSide().голос;
  const call = voice?.звонок();
  if (call?.kind === 'channel' && call.channelId === candidate.id) return store.openCallOverlay();
  if (!voice) return store.показатьЧатГолосового(candidate.id);
  voice.join(candidate.id, candidate.name, 'channel', undefined, { входРешён: () => store.openCallOverlay() });
}
