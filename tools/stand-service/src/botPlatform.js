// The bot platform as far as the lived-in weather bot needs it: who is installed in a server, the
// current definition of a control, and the bot's answers to a press, sent back as gateway frames:
// a public message that names the call, or a reply only the caller sees.
import { createHash, randomUUID } from 'node:crypto';
import { notePrivateReply } from './botDesk.js';

const REPLY_SECONDS = 600;
const ANSWER_DELAY_MS = 300;
const DAYS = [['Понедельник', 'mon', '+2 °C', 'облачно'], ['Вторник', 'tue', '+1 °C', 'дождь'], ['Среда', 'wed', '+3 °C', 'ясно'], ['Четверг', 'thu', '0 °C', 'снег'], ['Пятница', 'fri', '+2 °C', 'ветрено'], ['Суббота', 'sat', '+4 °C', 'ясно'], ['Воскресенье', 'sun', '+5 °C', 'ясно']];

export const digestOf = (definition) => createHash('sha256').update(JSON.stringify(definition)).digest('hex');

export function botPlatformOf(state) {
  state.botPlatform ??= { installs: new Map(), receipts: new Map(), replies: new Map() };
  return state.botPlatform;
}

/** The installation of an application in a server, or null. */
export function installationOf(state, applicationId, installationId) {
  for (const [guildId, list] of botPlatformOf(state).installs) {
    const found = list.find((item) => item.applicationId === applicationId && item.installationId === installationId);
    if (found) return { ...found, guildId };
  }
  return null;
}

/** The control a message or a private reply of this application carries, with where it stands. */
export function controlOf(state, install, channelId, messageId, componentId) {
  const reply = botPlatformOf(state).replies.get(messageId);
  if (reply) return reply.channelId === channelId && reply.applicationId === install.applicationId ? (reply.body.components.find((item) => item.id === componentId) ?? null) : null;
  const message = (state.chat.channels.get(channelId) ?? []).find((item) => item.bot?.ref === messageId && item.bot.app === install.applicationId);
  return message?.bot.components?.find((item) => item.id === componentId) ?? null;
}

/** A reply to one call that only its caller sees, handed on as the platform hands a bot's reply. */
export function privateReply(state, install, call, userId, body) {
  const reply = {
    id: randomUUID(),
    channelId: call.channelId,
    interactionId: call.receiptId,
    applicationId: install.applicationId,
    installationId: install.installationId,
    installationVersion: install.installationVersion,
    tokenVersion: install.tokenVersion,
    serviceId: install.serviceId,
    sourceKind: 'bot',
    name: install.name,
    icon: null,
    body,
    policyRevision: randomUUID(),
    expiresIn: REPLY_SECONDS,
  };
  botPlatformOf(state).replies.set(reply.id, reply);
  notePrivateReply(state, reply.id, userId);
  state.gatewayServer?.push({ t: 'bot:private', d: { guildId: install.guildId, reply } }, userId);
}

function publicAnswer(state, install, call, userId, content, cards, components) {
  state.chat.counter += 1;
  const message = {
    id: String(Date.now() * 1000 + (state.chat.counter % 1000)).padStart(17, '0'),
    channelId: call.channelId,
    authorId: install.serviceId,
    authorName: install.name,
    content,
    createdAt: new Date().toISOString(),
    bot: { app: install.applicationId, ref: randomUUID(), name: install.name, via: { userId, name: state.accounts.get(userId)?.name ?? userId, interaction: call.receiptId }, cards, components },
  };
  const list = state.chat.channels.get(call.channelId) ?? [];
  list.push(message);
  state.chat.channels.set(call.channelId, list);
  state.gatewayServer?.pushToViewers({ t: 'msg:new', d: { message, guildId: install.guildId } }, call.channelId);
}

/** What the weather bot does with a press: a new forecast for all, or a week only the caller sees. */
export function answerPress(state, install, call, userId) {
  setTimeout(() => {
    if (call.componentId === 'refresh') {
      const card = { title: 'Суббота, у реки', description: 'Обновлено только что: ясно, к вечеру облака.', color: '#f0a45c', fields: [{ name: 'Днём', value: '+5 °C' }, { name: 'Ветер', value: '2 м/с' }] };
      publicAnswer(state, install, call, userId, 'Свежий прогноз:', [card], []);
    } else if (call.componentId === 'week') {
      privateReply(state, install, call, userId, { content: 'Прогноз на неделю — выберите день:', cards: [], components: [{ type: 'select', id: 'day', label: 'День недели', options: DAYS.map(([label, value]) => ({ label, value })) }] });
    } else if (call.componentId === 'day') {
      const day = DAYS.find(([, value]) => value === call.values.value);
      if (day) privateReply(state, install, call, userId, { content: '', cards: [{ title: day[0], description: `Днём ${day[2]}, ${day[3]}.`, fields: [] }], components: [] });
    }
  }, ANSWER_DELAY_MS);
}
