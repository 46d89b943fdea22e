// The source line of a forwarded message: where it came from and when.
const MONTHS = ['января', 'февраля', 'марта', 'апреля', 'мая', 'июня', 'июля', 'августа', 'сентября', 'октября', 'ноября', 'декабря'];

/** "5 декабря, 14:03"; another year than this one is named: "5 декабря 2025, 14:03". */
export function forwardedTimeLabel(iso: string, now = new Date()): string | null {
  const at = new Date(iso);
  if (Number.isNaN(at.getTime())) return null;
  const year = at.getFullYear() === now.getFullYear() ? '' : ` ${at.getFullYear()}`;
  const time = `${String(at.getHours()).padStart(2, '0')}:${String(at.getMinutes()).padStart(2, '0')}`;
  return `${at.getDate()} ${MONTHS[at.getMonth()]}${year}, ${time}`;
}

export interface SourcePlace {
  /** The channel's name as the line shows it, with its "#" for a server channel. */
  label: string;
  /** The server of the channel, null for a direct conversation. */
  guildId: string | null;
}

interface Known {
  guild: { id: string; channels: readonly { id: string; name: string }[] } | null;
  foreign: Record<string, { name: string; guildId: string } | null>;
  dms: readonly { id: string; name: string | null; members: readonly { steamId64: string; name: string }[] }[];
  selfId: string | null;
}

/** The source channel when the page knows it: the open server's, a looked-up card, or a conversation. */
export function sourcePlace(channelId: string, known: Known): SourcePlace | null {
  const own = known.guild?.channels.find((channel) => channel.id === channelId);
  if (own && known.guild) return { label: `#${own.name}`, guildId: known.guild.id };
  const card = known.foreign[channelId];
  if (card) return { label: `#${card.name}`, guildId: card.guildId };
  const dm = known.dms.find((item) => item.id === channelId);
  if (!dm) return null;
  const others = dm.members.filter((member) => member.steamId64 !== known.selfId).map((member) => member.name);
  return { label: dm.name || others.join(', ') || 'Личные сообщения', guildId: null };
}
