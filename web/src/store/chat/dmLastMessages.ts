// The conversations' list, with each one's last message, lives in the people domain above this one;
// it hands in how the list follows the messages that arrive, change and go.
import type { Message } from '../core/types';

export interface DmLastMessages {
  arrived(channelId: string, message: Message): void;
  edited(message: Message): void;
  /** `last` is the newest confirmed message left in the channel's feed, if it is held. */
  gone(channelId: string, ids: ReadonlySet<string>, last: Message | undefined): void;
}

let follow: DmLastMessages = { arrived: () => undefined, edited: () => undefined, gone: () => undefined };

export function followDmLastMessagesWith(next: DmLastMessages): void {
  follow = next;
}

export const dmLastMessages = (): DmLastMessages => follow;
