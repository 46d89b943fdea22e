// A press on a bot's control under a message or a private reply: find the bot that listens in the
// channel, check the control is still the one on screen, build its values and send the call.
import type { z } from 'zod';
import { useSession } from '../../../services/session/useSession';
import { botComponentInput } from '../../../shared/wire/bots';
import * as store from '../../../store';
import { addPendingInteraction, type BotPrivateReply } from '../../../store/chat';
import { installationPath, readUnderScope, sendCall, type CallResult, type CallScope, type Place } from './botCalls';
import { botError, BotPortalError } from './botPlatform';
import { commandBotsPageSchema, componentDefinitionSchema, type CommandBot } from './botRecords';

type BotComponent = z.infer<typeof botComponentInput>;

export type ControlSource = { kind: 'message'; channelId: string; applicationId: string; ref: string; name: string } | { kind: 'private'; reply: BotPrivateReply };

const LABEL = 'Действие в ответе бота';
const FRESH_MS = 30_000;
const CACHED_CHANNELS = 20;
const PAGES = 20;

interface Field {
  id: string;
  required: boolean;
  max: number;
}

/** What a control asks for: a select its one chosen value, a form its fields, a button nothing. */
export function fieldsOf(component: BotComponent): Field[] {
  if (component.type === 'select') return [{ id: 'value', required: true, max: 100 }];
  if (component.type === 'form') return component.fields.map((field) => ({ id: field.id, required: field.required, max: field.maxLength }));
  return [];
}

/** The call's values: empty answers are left out, or refused when required; long ones are refused. */
export function buildValues(fields: readonly Field[], given: Readonly<Record<string, string>>): Record<string, string> {
  const values: Record<string, string> = {};
  for (const field of fields) {
    const value = Object.prototype.hasOwnProperty.call(given, field.id) ? given[field.id] : '';
    if (value === '' || value.trim() === '') {
      if (field.required) throw botError('bot_invalid_request');
      continue;
    }
    if ([...value].length > field.max) throw botError('bot_invalid_request');
    values[field.id] = value;
  }
  return values;
}

const listening = new Map<string, { at: number; bots: CommandBot[] }>();

/** The channel's bots that take commands: fresh for 30 s, at most 20 channels kept. */
async function listeningBot(scope: Place, applicationId: string): Promise<CommandBot> {
  const key = `${scope.accountId}|${scope.guildId}|${scope.channelId}`;
  const cached = listening.get(key);
  const hit = cached && Date.now() - cached.at < FRESH_MS ? cached.bots.find((bot) => bot.applicationId === applicationId) : undefined;
  if (hit) return hit;
  const bots: CommandBot[] = [];
  const base = `/api/bot-platform/guilds/${encodeURIComponent(scope.guildId)}/channels/${encodeURIComponent(scope.channelId)}/command-applications`;
  let cursor: string | null = null;
  for (let page = 0; page < PAGES; page += 1) {
    const path: string = cursor ? `${base}?cursor=${encodeURIComponent(cursor)}` : base;
    const answer: z.infer<typeof commandBotsPageSchema> = await readUnderScope(scope, commandBotsPageSchema, path);
    bots.push(...answer.items);
    cursor = answer.nextCursor;
    if (answer.items.some((bot) => bot.applicationId === applicationId) || cursor === null) break;
  }
  listening.delete(key);
  listening.set(key, { at: Date.now(), bots });
  while (listening.size > CACHED_CHANNELS) listening.delete(listening.keys().next().value as string);
  const found = bots.find((bot) => bot.applicationId === applicationId);
  if (!found) throw botError('bot_not_listening');
  return found;
}

export function forgetListeningBots(): void {
  listening.clear();
}

export async function pressControl(source: ControlSource, shown: BotComponent, given: Readonly<Record<string, string>> = {}): Promise<CallResult> {
  const accountId = useSession.getState().user?.steamId64 ?? '';
  const guildId = store.useApp.getState().currentGuildId ?? '';
  const channelId = source.kind === 'message' ? source.channelId : source.reply.channelId;
  let scope: CallScope;
  let messageId: string;
  let name: string;
  if (source.kind === 'private') {
    if (Date.now() >= source.reply.deadline) throw botError('bot_interaction_expired');
    scope = { accountId, guildId, channelId, applicationId: source.reply.applicationId, installationId: source.reply.installationId };
    messageId = source.reply.id;
    name = source.reply.name;
  } else {
    const bot = await listeningBot({ accountId, guildId, channelId }, source.applicationId);
    scope = { accountId, guildId, channelId, applicationId: bot.applicationId, installationId: bot.installationId };
    messageId = source.ref;
    name = source.name;
  }
  const path = `${installationPath(scope)}/channels/${encodeURIComponent(channelId)}/messages/${encodeURIComponent(messageId)}/components/${encodeURIComponent(shown.id)}`;
  let current: z.infer<typeof componentDefinitionSchema>;
  try {
    current = await readUnderScope(scope, componentDefinitionSchema, path);
  } catch (error) {
    throw error instanceof BotPortalError && error.code === 'bot_not_found' ? botError('bot_component_expired') : error;
  }
  const sameIds = current.applicationId === scope.applicationId && current.installationId === scope.installationId && current.channelId === channelId && current.messageId === messageId;
  if (!sameIds) throw botError('bot_data_invalid');
  if (source.kind === 'private' && (current.tokenVersion !== source.reply.tokenVersion || current.installationVersion !== source.reply.installationVersion)) throw botError('bot_context_changed');
  // Both sides with their defaults filled in and their keys in one order.
  const seen = botComponentInput.safeParse(shown);
  if (!seen.success || JSON.stringify(current.definition) !== JSON.stringify(seen.data)) throw botError('bot_definition_changed');
  const values = buildValues(fieldsOf(current.definition), given);
  const input = { channelId, definitionDigest: current.definitionDigest, messageId, componentId: shown.id, values };
  const result = await sendCall(scope, input, { tokenVersion: current.tokenVersion, installationVersion: current.installationVersion }, LABEL);
  if (!result.receipt.replied && result.receipt.expiresIn !== 0) addPendingInteraction({ interactionId: result.receipt.id, accountId, channelId, name });
  return result;
}
