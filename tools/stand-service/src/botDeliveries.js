// An event of one installation sent to the bot program's own address, and what became of it: the
// record is kept from before the attempt, so an attempt whose answer never came stays "unknown"
// rather than vanishing. Each event is tried once; nothing here repeats a delivery by itself.
import { randomUUID } from 'node:crypto';
import { botAppsOf } from './botApps.js';
import { deliver } from './botEvents.js';
import { botDeliveriesOf, botDeskOf, recordBotActivity } from './botDesk.js';

export const DELIVERIES_KEPT = 128;
const SEND_WITHIN_MS = 5 * 60_000;
// What the receiver's answer makes of the record: its state and its last outcome.
const SETTLED = {
  acknowledged: 'acknowledged',
  refused: 'refused',
  retryable: 'unknown',
  unknown: 'unknown',
};

/**
 * Sends `event` of the installation to the application's address when it listens and the
 * installation subscribed to it; resolves to the kept record, or null when nothing was sent.
 */
export async function deliverInstallEvent(state, install, { event, channelId, resourceId, data }) {
  const app = botAppsOf(state).get(install.applicationId);
  if (!app || !app.eventsUrl || !app.tokenActive || app.disabled || !install.events?.includes(event)) return null;
  const now = Date.now();
  const record = {
    id: randomUUID(),
    installationId: install.installationId,
    installationVersion: install.installationVersion,
    tokenVersion: install.tokenVersion,
    endpointVersion: app.eventsVersion,
    channelId,
    event,
    resourceId,
    state: 'sending',
    attempts: 1,
    lastOutcome: null,
    expiresAt: new Date(now + SEND_WITHIN_MS).toISOString(),
    createdAt: new Date(now).toISOString(),
  };
  botDeskOf(state).deliveries.set(app.id, [record, ...botDeliveriesOf(state, app.id)].slice(0, DELIVERIES_KEPT));
  const outcome = await deliver(app.eventsUrl, app.eventsSecret, event, { ...data, installationId: install.installationId }, record.id, state.resolveHost).then(
    (answer) => answer.outcome,
    () => 'unknown',
  );
  Object.assign(record, { state: SETTLED[outcome], lastOutcome: outcome });
  recordBotActivity(state, app.id, app.serviceId, `delivery.${outcome}`, { guildId: install.guildId ?? null, channelId, targetId: record.id });
  return record;
}
