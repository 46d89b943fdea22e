// Entering a voice room the way a click on its row does: the call stage shows once entry is decided.
import type { Channel } from '../../shared/wire/guilds';
import * as store from '../../store';
import { useVoice } from '../../store/voice';

export function joinVoice(channel: Pick<Channel, 'id' | 'name'>): void {
  const voice = store.mediaSide().голос;
  if (!voice) return store.показатьЧатГолосового(channel.id);
  voice.join(channel.id, channel.name, 'channel', undefined, { входРешён: () => store.openCallOverlay() });
}

/** The pointer rests on a room the user may enter: its grant is asked for ahead. */
export function prefetchRoom(channelId: string): void {
  void useVoice.getState().prefetchVoiceToken(channelId, 'channel');
}
