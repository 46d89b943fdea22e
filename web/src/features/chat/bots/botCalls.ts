// Calls to an installed bot. Every read and the call itself are bound to a scope (the person, the
// server and channel on screen, the bot's installation) that must still hold when the answer comes.
// A call is written to the journal before it is sent, so a call with a lost answer is never sent twice.
import type { z } from 'zod';
import { botsFeatureEnabled } from '../../../services/session/featureFlags';
import { useSession } from '../../../services/session/useSession';
import { newUuid } from '../../../shared/uuid';
import { botInteractionInput } from '../../../shared/wire/bots';
import * as store from '../../../store';
import { journal } from '../../../store/chat';
import { botError, botPortalRequest, BotPortalError } from './botPlatform';
import { receiptSchema, type CallContext, type Receipt } from './botRecords';

/** Where a call or a read happens: the person and the server and channel on screen. */
export interface Place {
  accountId: string;
  guildId: string;
  channelId: string;
}
export interface CallScope extends Place {
  applicationId: string;
  installationId: string;
}

const LIMIT_MS = 15_000;
const MAX_VERSION = 2_147_483_647;
const DEFINITE = new Set(['bot_unauthorized 401', 'bot_forbidden 403', 'bot_content_refused 403', 'bot_not_found 404', 'bot_conflict 409', 'bot_definition_changed 409', 'bot_context_changed 409', 'bot_quota 429', 'bot_invalid_request 400', 'bot_invalid_request 413']);

export const installationPath = (scope: Pick<CallScope, 'applicationId' | 'installationId'>): string =>
  `/api/bot-platform/apps/${encodeURIComponent(scope.applicationId)}/installations/${encodeURIComponent(scope.installationId)}`;

/** Throws unless the platform is on and the person, server and channel on screen are the scope's. */
export function checkScope(scope: Place): void {
  if (!botsFeatureEnabled()) throw botError('bot_unavailable');
  const state = store.useApp.getState();
  if (useSession.getState().user?.steamId64 !== scope.accountId || state.currentGuildId !== scope.guildId || state.currentChannelId !== scope.channelId) {
    throw botError('bot_context_changed');
  }
}

const contextValid = (context: CallContext): boolean =>
  Object.keys(context).length === 2 && [context.tokenVersion, context.installationVersion].every((value) => Number.isInteger(value) && value >= 1 && value <= MAX_VERSION);

/** One request under the scope, aborted after 15 s or when the journal's session moved; a read
 * also checks the scope again once the answer came. */
async function within<T>(scope: Place, run: (signal: AbortSignal) => Promise<T>, checkAfter = true): Promise<T> {
  const epoch = journal.captureJournalEpoch();
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(botError('bot_request_timeout')), LIMIT_MS);
  const unwatch = journal.onJournalReset(() => controller.abort(botError('bot_context_changed')));
  try {
    const result = await run(controller.signal);
    if (!epoch()) throw botError('bot_context_changed');
    if (checkAfter) checkScope(scope);
    return result;
  } finally {
    clearTimeout(timer);
    unwatch();
  }
}

/** A read of the platform, validated; ids the answer names are the caller's to compare. */
export async function readUnderScope<S extends z.ZodType>(scope: Place, schema: S, path: string): Promise<z.infer<S>> {
  checkScope(scope);
  const answer = await within(scope, (signal) => botPortalRequest(path, 'GET', undefined, signal));
  const parsed = schema.safeParse(answer);
  if (!parsed.success) throw botError('bot_data_invalid');
  return parsed.data;
}

const receiptMatches = (receipt: Receipt, scope: CallScope, context: CallContext): boolean =>
  receipt.installationId === scope.installationId && receipt.channelId === scope.channelId && receipt.tokenVersion === context.tokenVersion && receipt.installationVersion === context.installationVersion;

export function stateOfAnswer(receipt: Receipt | null, refusal: BotPortalError | null): journal.IntentState {
  if (receipt) return receipt.replied ? 'replied' : receipt.expiresIn === 0 ? 'closed' : 'accepted';
  if (refusal && DEFINITE.has(`${refusal.code} ${refusal.status}`)) return 'refused';
  return 'unknown';
}

export interface CallResult {
  intent: journal.BotIntent;
  receipt: Receipt;
}

/** Sends one call: journal first, then the POST; the record keeps what became of it. */
export async function sendCall(scope: CallScope, input: unknown, context: CallContext, label: string): Promise<CallResult> {
  checkScope(scope);
  const epoch = journal.captureJournalEpoch();
  if (!contextValid(context)) throw botError('bot_context_changed');
  const checked = botInteractionInput.safeParse(input);
  if (!checked.success || checked.data.channelId !== scope.channelId) throw botError('bot_invalid_request');
  let intent: journal.BotIntent = { ...scope, key: newUuid().toLowerCase(), context, label, createdAt: Date.now(), state: 'unknown' };
  try {
    await journal.addIntent(intent, epoch);
  } catch (error) {
    throw botError(error instanceof journal.BotJournalError && error.code === 'bot_journal_full' ? 'bot_journal_full' : 'bot_intent_not_sent');
  }
  // The outcome is written behind the answer, not before it: the key is already kept, so a lost
  // outcome leaves the call "unknown" to be checked by its receipt, never sent again. Later journal
  // operations queue behind this write on the same connection and read what it wrote.
  const settle = (state: journal.IntentState, receiptId?: string) => {
    intent = { ...intent, state, ...(receiptId ? { receiptId } : {}) };
    journal.setIntentState(scope.accountId, intent.key, state, receiptId, epoch).catch(() => {
      // The record in memory still says what happened.
    });
  };
  try {
    try {
      checkScope(scope);
      if (!epoch()) throw botError('bot_context_changed');
    } catch (error) {
      settle('refused');
      throw error;
    }
    const headers = { 'idempotency-key': intent.key, 'x-quorin-bot-token-version': String(context.tokenVersion), 'x-quorin-bot-installation-version': String(context.installationVersion) };
    let receipt: Receipt | null = null;
    let refusal: BotPortalError | null = null;
    try {
      const answer = await within(scope, (signal) => botPortalRequest(`${installationPath(scope)}/interactions`, 'POST', checked.data, signal, headers), false);
      const parsed = receiptSchema.safeParse(answer);
      receipt = parsed.success && receiptMatches(parsed.data, scope, context) ? parsed.data : null;
    } catch (error) {
      if (!(error instanceof BotPortalError)) throw error;
      refusal = error;
    }
    const state = stateOfAnswer(receipt, refusal);
    settle(state, receipt?.id);
    checkScope(scope);
    if (receipt) return { intent, receipt };
    if (state === 'refused' && refusal) throw refusal;
    throw botError('bot_interaction_unknown');
  } catch (error) {
    if (error instanceof BotPortalError) throw error;
    throw botError('bot_interaction_unknown');
  }
}

/** Learns what became of a recorded call from its receipt, never by sending it again. */
export async function checkReceipt(intent: journal.BotIntent): Promise<CallResult> {
  const scope: CallScope = { accountId: intent.accountId, guildId: intent.guildId, channelId: intent.channelId, applicationId: intent.applicationId, installationId: intent.installationId };
  const context = intent.context;
  if (!context) throw botError('bot_context_changed');
  const receipt = await readUnderScope(scope, receiptSchema, `${installationPath(scope)}/interactions/receipt/${encodeURIComponent(intent.key)}`);
  if (!receiptMatches(receipt, scope, context)) throw botError('bot_data_invalid');
  const state = stateOfAnswer(receipt, null);
  let checked: journal.BotIntent = { ...intent, state, receiptId: receipt.id };
  try {
    checked = await journal.setIntentState(scope.accountId, intent.key, state, receipt.id, journal.captureJournalEpoch());
  } catch {
    // The record in memory still says what the receipt said.
  }
  return { intent: checked, receipt };
}
