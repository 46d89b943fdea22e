// Who is typing in the channel below the feed; the user, blocked and ignored people are left out.
import * as store from '../../../store';

export function TypingLine({ channelId, me, collapsedOf }: { channelId: string; me: string; collapsedOf: (id: string) => false | string }) {
  const typers = store.useApp((state) => state.typing[channelId]);
  const nickOf = store.useApp((state) => state.guild?.members);
  const shown = (typers ?? [])
    .filter((entry) => entry.id !== me && !collapsedOf(entry.id))
    .map((entry) => ({ name: nickOf?.find((member) => member.steamId64 === entry.id)?.nickname || entry.name }));
  return (
    <div className="feed-typing" aria-live="polite">
      {shown.length > 0 ? store.typingText(shown) : null}
    </div>
  );
}
