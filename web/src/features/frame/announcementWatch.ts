// Follows the store for what a screen reader is told: a message arriving at the end of the open
// channel or conversation, another place opening, and a single new notice. A place's first
// messages, a history window put in place of the feed and notices loaded in bulk are not news.
import { conversationName } from '../../shared/conversationName';
import { useSession } from '../../services/session/useSession';
import * as store from '../../store';
import { spokenMessage, spokenNotice, spokenOpening } from './spokenWords';

type Feed = store.AppState['messages'][string];

interface Seen {
  place: string | null;
  named: boolean;
  feed: Feed | undefined;
  newest: string | null;
  notices: store.AppState['notices'];
}

const placeOf = (state: store.AppState): string | null => (state.view === 'guild' ? state.currentChannelId : state.view === 'dm' ? state.currentDmId : null);

function placeName(state: store.AppState, place: string): string | null {
  if (state.view === 'guild') return state.guild?.channels.find((channel) => channel.id === place)?.name ?? null;
  const dm = state.dms.find((item) => item.id === place);
  return dm ? conversationName(dm, useSession.getState().user?.steamId64 ?? '', state.friendNicknames) : null;
}

/** The newest message already on the service; rows still on their way are the user's own. */
function newestOf(feed: Feed | undefined): store.Message | null {
  if (!feed) return null;
  for (let index = feed.length - 1; index >= 0; index -= 1) {
    const message = feed.at(index);
    if (message && !message.pending && !message.failed) return message;
  }
  return null;
}

/**
 * Whether the feed grew at its end: past the newest message it had, or, for a feed that had none,
 * by one message; a loaded page or a window of history put in place of the feed did not.
 */
function grewBy(feed: Feed, before: string | null, newest: string): boolean {
  if (before === null) return feed.filter((message) => !message.pending && !message.failed).length === 1;
  return newest !== before && feed.get(before) !== undefined;
}

type Names = Parameters<typeof spokenMessage>[1];
// Made once for each version of the open server, not for every message read out.
const namesByGuild = new WeakMap<object, Names>();

function namesOf(state: store.AppState): Names {
  const guild = state.view === 'guild' ? state.guild : null;
  if (!guild) return {};
  let names = namesByGuild.get(guild);
  if (!names) {
    names = {
      каналы: new Map(guild.channels.map((channel) => [channel.id, channel.name])),
      люди: new Map(guild.members.map((member) => [member.steamId64, member.nickname ?? member.name])),
    };
    namesByGuild.set(guild, names);
  }
  return names;
}

export function watchAnnouncements(say: (text: string) => void): () => void {
  const first = store.useApp.getState();
  const place = placeOf(first);
  const feed = place ? first.messages[place] : undefined;
  const seen: Seen = { place, named: true, feed, newest: newestOf(feed)?.id ?? null, notices: first.notices };

  return store.useApp.subscribe((state) => {
    const now = placeOf(state);
    if (now !== seen.place) {
      const feed = now ? state.messages[now] : undefined;
      Object.assign(seen, { place: now, named: now === null, feed, newest: newestOf(feed)?.id ?? null });
    }
    if (seen.place !== null && !seen.named) {
      const name = placeName(state, seen.place);
      if (name !== null) {
        seen.named = true;
        say(spokenOpening(name));
      }
    }
    const feedNow = seen.place ? state.messages[seen.place] : undefined;
    if (feedNow !== seen.feed) {
      const newest = newestOf(feedNow);
      const arrived = newest !== null && feedNow !== undefined && seen.feed !== undefined && grewBy(feedNow, seen.newest, newest.id);
      if (arrived && newest.authorId !== useSession.getState().user?.steamId64) say(spokenMessage(newest, namesOf(state)));
      Object.assign(seen, { feed: feedNow, newest: newest?.id ?? null });
    }
    if (state.notices !== seen.notices) {
      const known = new Set(seen.notices.map((notice) => notice.id));
      const added = state.notices.filter((notice) => !known.has(notice.id));
      seen.notices = state.notices;
      const words = added.length === 1 ? spokenNotice(added[0]) : null;
      if (words !== null) say(words);
    }
  });
}
