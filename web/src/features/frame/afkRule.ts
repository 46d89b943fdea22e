// The call's AFK rule comes from the call's server once that server is loaded: its AFK channel
// and timeout (300 s when it names none); a server without one, or no call, has no rule.
import * as store from '../../store';
import { useVoice, type AfkRule } from '../../store/voice';

const DEFAULT_TIMEOUT_SECS = 300;

type GuildAfk = { id: string; afkChannelId?: string | null; afkTimeoutSecs?: number };

/** The rule of the loaded server when it is the call's, else undefined: the server is not known here. */
export function afkRuleOf(guild: GuildAfk | null, callGuildId: string): AfkRule | null | undefined {
  if (!guild || guild.id !== callGuildId) return undefined;
  return guild.afkChannelId ? { channelId: guild.afkChannelId, timeoutSecs: guild.afkTimeoutSecs ?? DEFAULT_TIMEOUT_SECS } : null;
}

export function followAfkRule(): () => void {
  // The server the rule in force was read from; a call in another server drops it.
  let ruleGuild: string | null = null;
  const update = () => {
    const voice = useVoice.getState();
    const callGuild = voice.guildId;
    const rule = callGuild ? afkRuleOf(store.useApp.getState().guild, callGuild) : null;
    if (rule !== undefined) ruleGuild = callGuild;
    if (rule === undefined && ruleGuild === callGuild) return;
    voice.setAfkRule(rule ?? null);
  };
  update();
  const stops = [store.useApp.subscribe(update), useVoice.subscribe(update)];
  return () => stops.forEach((stop) => stop());
}
