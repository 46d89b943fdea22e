// Message events of a server channel to the bots installed there: what people send, edit and
// delete there (and what an operator removes) reaches, as "message.created", "message.updated" and
// "message.deleted", an installation that subscribed to the event, was granted reading and holds
// the channel. The text goes only to an application that asks to read it. Sent with the same
// signing and record as every event.
import { botAppsOf } from './botApps.js';
import { botPlatformOf } from './botPlatform.js';
import { deliverInstallEvent } from './botDeliveries.js';
import { can, PERM } from './guildRights.js';
import { guildOfChannel } from './visibility.js';

const READING = PERM.VIEW_CHANNEL + PERM.READ_HISTORY;

/** What the event says of the message; a deleted one is named only. */
function eventData(app, guildId, event, message) {
  const head = { guildId, channelId: message.channelId, messageId: message.id, authorId: message.authorId };
  if (event === 'message.deleted') return head;
  return {
    ...head,
    content: app.messageContent ? (message.content ?? '') : null,
    attachments: (message.attachments ?? []).length,
    createdAt: message.createdAt,
    editedAt: message.editedAt ?? null,
  };
}

/** Sends `event` about `message` to every installation of its server that may read it; resolves to the kept records. */
export function deliverMessageEvent(state, event, message) {
  const guild = guildOfChannel(state, message.channelId);
  if (!guild) return Promise.resolve([]);
  const sent = [];
  for (const install of botPlatformOf(state).installs.get(guild.id) ?? []) {
    const app = botAppsOf(state).get(install.applicationId);
    if (!app || !install.readMessages || !can(install.permissions, READING) || !install.channelIds.includes(message.channelId)) continue;
    sent.push(deliverInstallEvent(state, install, { event, channelId: message.channelId, resourceId: message.id, data: eventData(app, guild.id, event, message) }));
  }
  return Promise.all(sent).then((records) => records.filter(Boolean));
}
