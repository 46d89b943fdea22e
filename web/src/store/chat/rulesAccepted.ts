// Accepting a guild's rules: the rows that failed for want of it may be sent again.
import { setChat } from './setChat';

const RULES_FIRST = 'Сначала примите правила сервера — окно с ними уже открыто.';

/** The rules were accepted: rows that failed for want of it lose that final failure. */
export function правилаПриняты(): void {
  setChat((state) => {
    let changed = false;
    const messages = Object.fromEntries(
      Object.entries(state.messages).map(([channelId, feed]) => {
        if (!feed.some((message) => message.finalFail === RULES_FIRST)) return [channelId, feed];
        changed = true;
        return [channelId, feed.update((message) => (message.finalFail === RULES_FIRST ? { ...message, finalFail: undefined } : message))];
      }),
    );
    return changed ? { messages } : {};
  });
}
