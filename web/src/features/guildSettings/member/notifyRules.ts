// A member's own notification rule for a server or a channel, read from their mutes: "all" when
// asked for; while a mute holds, "none" or "mentions"; otherwise none of their own, and a channel
// then follows the server's own rule or its default.
export type Level = 'all' | 'mentions' | 'none';

export const LEVEL_LABELS: Readonly<Record<Level, string>> = { all: 'Все сообщения', mentions: 'Только упоминания', none: 'Ничего' };

export interface Rules {
  mutes: Readonly<Record<string, string | null>>;
  muteLevels: Readonly<Record<string, 'none' | 'all'>>;
}

const muteHolds = (rules: Rules, id: string, now: number): boolean => {
  if (!(id in rules.mutes)) return false;
  const until = rules.mutes[id];
  return until === null || Date.parse(until) > now;
};

export function ownRule(rules: Rules, id: string, now: number): Level | null {
  if (rules.muteLevels[id] === 'all') return 'all';
  if (!muteHolds(rules, id, now)) return null;
  return rules.muteLevels[id] === 'none' ? 'none' : 'mentions';
}

export function effectiveRule(rules: Rules, channelId: string | null, guildId: string, guildDefault: Level, now: number): { level: Level; inherited: boolean } {
  const own = channelId ? ownRule(rules, channelId, now) : ownRule(rules, guildId, now);
  if (own) return { level: own, inherited: false };
  const guildOwn = channelId ? ownRule(rules, guildId, now) : null;
  return { level: guildOwn ?? guildDefault, inherited: true };
}

/** Whether choosing this level would change nothing: the target already has it, without an end. */
export function alreadyChosen(rules: Rules, id: string, level: Level): boolean {
  if (level === 'all') return rules.muteLevels[id] === 'all' && !(id in rules.mutes);
  return id in rules.mutes && rules.mutes[id] === null && (level === 'none' ? rules.muteLevels[id] === 'none' : rules.muteLevels[id] === undefined);
}
