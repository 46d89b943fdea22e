// Entering a voice room the way a click on its row does: the call stage shows once entry is decided.
import type { Channel } from '../../shared/wire/guilds';
import * as store from '../../store';

export function joinVoice(channel: Pick<Channel, 'id' | 'name'>): void {
  const voice = store.mediaSide().голос;
  if (!voice) return store.показатьЧатГолосового(channel.id);
  voice.join(channel.id, channel.name, 'channel', undefined, { входРешён: () => store.openCallOverlay() });
}
