// The commands panel's reads and sends: the channel's bots, a bot's commands, a command's values
// from its form, and on opening the recent calls of this channel whose outcome is still unknown,
// checked by their receipts before anything else.
import type { z } from 'zod';
import type { botCommandInput } from '../../../shared/wire/bots';
import { journal } from '../../../store/chat';
import { checkReceipt, installationPath, readUnderScope, sendCall, type CallResult, type CallScope, type Place } from './botCalls';
import { botError } from './botPlatform';
import { commandBotsPageSchema, commandsPageSchema, referenceChannelsSchema, type CommandBot, type CommandsPage, type ReferenceChannel } from './botRecords';

type Command = z.infer<typeof botCommandInput>;
const RECENT_MS = 15 * 60 * 1000;
const CHECKED_AT_ONCE = 3;

export const readCommandBots = (place: Place, cursor: string | null = null) =>
  readUnderScope(place, commandBotsPageSchema, `/api/bot-platform/guilds/${encodeURIComponent(place.guildId)}/channels/${encodeURIComponent(place.channelId)}/command-applications${cursor ? `?cursor=${encodeURIComponent(cursor)}` : ''}`);

export async function readCommands(place: Place, bot: CommandBot, cursor: string | null = null): Promise<CommandsPage> {
  const scope = { ...place, applicationId: bot.applicationId, installationId: bot.installationId };
  const page = await readUnderScope(scope, commandsPageSchema, `${installationPath(scope)}/channels/${encodeURIComponent(place.channelId)}/commands${cursor ? `?cursor=${encodeURIComponent(cursor)}` : ''}`);
  if (page.applicationId !== bot.applicationId || page.installationId !== bot.installationId || page.channelId !== place.channelId) throw botError('bot_data_invalid');
  return page;
}

/** The channels a command of this bot may name here: those of its reach the member sees. */
export async function readReferenceChannels(place: Place, page: CommandsPage): Promise<ReferenceChannel[]> {
  const scope = { ...place, applicationId: page.applicationId, installationId: page.installationId };
  const answer = await readUnderScope(scope, referenceChannelsSchema, `${installationPath(scope)}/channels/${encodeURIComponent(place.channelId)}/reference-channels`);
  if (answer.applicationId !== page.applicationId || answer.installationId !== page.installationId || answer.channelId !== place.channelId) throw botError('bot_data_invalid');
  return answer.items;
}

/** The command's values from its form: empty optional answers left out, a required empty one refused. */
export function commandValues(command: Command, given: Readonly<Record<string, string>>): Record<string, string | number | boolean> {
  const values: Record<string, string | number | boolean> = {};
  for (const option of command.options) {
    const text = Object.prototype.hasOwnProperty.call(given, option.name) ? given[option.name] : '';
    if (text.trim() === '') {
      if (option.required) throw botError('bot_invalid_request');
      continue;
    }
    if (option.type === 'integer') {
      const number = Number(text);
      if (!/^-?\d+$/.test(text.trim()) || !Number.isSafeInteger(number)) throw botError('bot_invalid_request');
      values[option.name] = number;
    } else if (option.type === 'boolean') {
      if (text !== 'yes' && text !== 'no') throw botError('bot_invalid_request');
      values[option.name] = text === 'yes';
    } else {
      if ([...text].length > 1000) throw botError('bot_invalid_request');
      values[option.name] = text;
    }
  }
  return values;
}

export function sendCommand(place: Place, page: CommandsPage, item: CommandsPage['items'][number], given: Readonly<Record<string, string>>): Promise<CallResult> {
  const scope: CallScope = { ...place, applicationId: page.applicationId, installationId: page.installationId };
  const input = { channelId: place.channelId, definitionDigest: item.definitionDigest, command: item.definition.name, values: commandValues(item.definition, given) };
  return sendCall(scope, input, { tokenVersion: page.tokenVersion, installationVersion: page.installationVersion }, `/${item.definition.name}`);
}

/** On opening: this channel's unknown calls of the last 15 minutes, at most three checked by receipt;
 * true when some are still unknown afterwards. */
export async function settleRecentUnknown(place: Place, now = Date.now()): Promise<boolean> {
  const recent = (records: journal.BotIntent[]) => records.filter((record) => record.channelId === place.channelId && record.guildId === place.guildId && record.state === 'unknown' && now - record.createdAt < RECENT_MS);
  const waiting = recent(await journal.listIntents(place.accountId));
  for (const record of waiting.slice(0, CHECKED_AT_ONCE)) await checkReceipt(record).catch(() => undefined);
  return recent(await journal.listIntents(place.accountId)).length > 0;
}
