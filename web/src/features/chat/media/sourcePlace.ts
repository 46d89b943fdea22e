// Going to the message that an item of the player came from.
import { открытьКанал } from '../../../window/openPlace';
import { ДОМ } from '../../../shared/messages';
import type { MediaSource } from '../../../store/media';

export function goToSource(source: MediaSource): void {
  if (source.channelId) void открытьКанал({ guildId: source.guildId || ДОМ, channelId: source.channelId, messageId: source.messageId });
}
