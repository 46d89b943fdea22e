// "/api/admin/…" over what people made: guilds and their channels, reports and their decisions,
// service announcements, the feed of recent messages (each read is journaled, since it shows other
// people's words) and the operators' journal itself.
import { randomUUID } from 'node:crypto';
import { send } from '../http.js';
import { deskOf, journal, operatorRoute, pageAfter, pushAttention, refuseCursor } from '../adminDesk.js';
import { reportsOf } from './reports.js';
import { withdrawUploads } from './uploads.js';
import { asEvidence } from '../evidence.js';
import { deliverMessageEvent } from '../botMessageEvents.js';
import { findMessage } from '../visibility.js';
import { ЗВАНИЯ } from '../../web-shared/wire/people.js';

const GUILDS_SHOWN = 100;
const REPORT_PAGE = 100;
const FEED_MAX = 100;
const AUDIT_MAX = 100;
const NOTICE_PAGE = 50;
const LEVELS = new Set(['info', 'warn', 'bad']);
const HOURS = new Set([1, 6, 24, 72, 168]);
const GUILD_BADGES = new Set(ЗВАНИЯ.filter((entry) => entry.кому !== 'человек').map((entry) => entry.ключ));
const DAY_MS = 86_400_000;

/** Sets or takes the guild's one badge; a new one replaces the old, with its own end. The refusal, or null. */
function changeGuildBadge(guild, method, body) {
  const reason = typeof body.причина === 'string' ? body.причина.trim() : '';
  if (reason.length < 2 || reason.length > 200) return { status: 400, error: 'invalid' };
  if (method === 'DELETE') {
    Object.assign(guild, { badge: null, badgeUntil: null });
    return null;
  }
  if (!GUILD_BADGES.has(body.ключ)) return { status: 400, error: 'unknown-badge' };
  const days = body.дней ?? 0;
  if (!Number.isInteger(days) || days < 0 || days > 3650) return { status: 400, error: 'invalid' };
  Object.assign(guild, { badge: body.ключ, badgeUntil: days === 0 ? null : new Date(Date.now() + days * DAY_MS).toISOString() });
  return null;
}

const guildHead = (state, guild) => ({
  id: guild.id,
  name: guild.name,
  icon: guild.icon ?? null,
  badge: guild.badge ?? null,
  ownerId: guild.ownerId ?? null,
  ownerName: state.accounts.get(guild.ownerId)?.name ?? null,
  createdAt: guild.createdAt ?? '2024-01-01T00:00:00.000Z',
});
const guildRow = (state, guild) => ({ ...guildHead(state, guild), members: guild.members.size, channels: guild.channels?.length ?? 0 });

const CARD_ROWS = 50;
const DEFAULT_JOINED = '2024-01-01T00:00:00.000Z';
const byPlace = (a, b) => a.position - b.position || a.id.localeCompare(b.id);
const PLACE_CURSOR = /^(-?\d{1,9})\|(.{1,64})$/s;
const TIME_CURSOR = /^([^|]{1,64})\|(.{1,64})$/s;

/** Each list of a guild card in the order it pages: its rows, the key a cursor names, and whether a row comes after the cursor's. */
const CARD_LISTS = {
  channels: {
    rows: (state, guild) => (guild.channels ?? []).map((channel) => ({ id: channel.id, name: channel.name, type: channel.type ?? 'text', private: channel.private === true, position: channel.position ?? 0 })).sort(byPlace),
    cursor: PLACE_CURSOR,
    key: (row) => `${row.position}|${row.id}`,
    after: (row, [place, id]) => row.position - Number(place) || row.id.localeCompare(id),
  },
  roles: {
    rows: (state, guild) =>
      (guild.roles ?? [])
        .map((role) => ({ id: role.id, name: role.name, color: role.color ?? null, permissions: role.permissions ?? 0, members: [...guild.members].filter((id) => (guild.memberRoles?.[id] ?? []).includes(role.id)).length, position: role.position ?? 0 }))
        .sort(byPlace),
    cursor: PLACE_CURSOR,
    key: (row) => `${row.position}|${row.id}`,
    after: (row, [place, id]) => row.position - Number(place) || row.id.localeCompare(id),
  },
  // Newest first.
  members: {
    rows: (state, guild) =>
      [...guild.members]
        .map((id) => ({ id, name: state.accounts.get(id)?.name ?? id, avatar: state.accounts.get(id)?.avatar ?? null, role: id === guild.ownerId ? 'owner' : guild.admins?.has(id) ? 'admin' : 'member', joinedAt: guild.joinedAt?.[id] ?? guild.createdAt ?? DEFAULT_JOINED }))
        .sort((a, b) => b.joinedAt.localeCompare(a.joinedAt) || b.id.localeCompare(a.id)),
    cursor: TIME_CURSOR,
    key: (row) => `${row.joinedAt}|${row.id}`,
    after: (row, [joined, id]) => joined.localeCompare(row.joinedAt) || id.localeCompare(row.id),
  },
};

/** One page of a card's list after the cursor's row (from the start for none), and the cursor of the next page or null at the end. */
function cardRows(state, guild, kind, cursor = null) {
  const list = CARD_LISTS[kind];
  const parts = cursor === null ? null : list.cursor.exec(cursor).slice(1);
  const rest = list.rows(state, guild).filter((row) => parts === null || list.after(row, parts) > 0);
  const page = rest.slice(0, CARD_ROWS);
  return { строки: page, курсор: rest.length > page.length ? list.key(page.at(-1)) : null };
}

function guildCard(state, guild) {
  const channels = CARD_LISTS.channels.rows(state, guild);
  return {
    ...guildHead(state, guild),
    badgeUntil: guild.badgeUntil ?? null,
    memberCount: guild.members.size,
    channelCount: channels.length,
    voiceChannelCount: channels.filter((channel) => channel.type === 'voice').length,
    privateChannelCount: channels.filter((channel) => channel.private).length,
    roleCount: (guild.roles ?? []).length,
    // Who sits in each room now and who shares a screen; the stand-in keeps no camera state.
    liveVoice: channels.flatMap((channel) => {
      const sitting = state.voiceRooms.get(channel.id) ?? [];
      return sitting.length > 0 ? [{ channelId: channel.id, count: sitting.length, sharers: sitting.filter((user) => user.sharing === true).length, cams: 0 }] : [];
    }),
    channels: cardRows(state, guild, 'channels').строки,
    roles: cardRows(state, guild, 'roles').строки,
    members: cardRows(state, guild, 'members').строки,
  };
}

const pictures = (...addresses) => addresses.filter((address) => typeof address === 'string' && address !== '');
const badgeInForce = (account) => (account?.badge && !(account.badgeUntil && Date.parse(account.badgeUntil) <= Date.now()) ? account.badge : null);

/** What a report is about, as the queue shows it: the label, pictures, person and place. */
function subjectOf(state, report) {
  if (report.type === 'message') {
    const { snapshot } = report;
    const guild = channelGuilds(state).get(snapshot.channelId);
    const channel = guild?.channels?.find((item) => item.id === snapshot.channelId);
    const author = state.accounts.get(snapshot.authorId);
    return { label: snapshot.authorName, images: [], userId: snapshot.authorId, avatar: author?.avatar ?? null, badge: null, context: guild ? `#${channel?.name ?? snapshot.channelId} · ${guild.name}` : 'личные сообщения' };
  }
  if (report.type === 'user') {
    const account = state.accounts.get(report.id);
    return { label: account?.name ?? report.id, images: pictures(account?.avatar, account?.banner), userId: report.id, avatar: account?.avatar ?? null, badge: badgeInForce(account), context: null };
  }
  const guild = state.guilds.get(report.guildId ?? report.id);
  if (report.type === 'event') {
    const event = guild?.events?.find((item) => item.id === report.id);
    return { label: event?.name ?? report.id, images: pictures(event?.cover), userId: null, avatar: null, badge: null, context: guild?.name ?? null };
  }
  return { label: guild?.name ?? report.id, images: pictures(guild?.icon, guild?.banner), userId: null, avatar: null, badge: null, context: null };
}

function reportRow(state, report, now) {
  const reporter = state.accounts.get(report.by);
  const filed = reportsOf(state).filter((item) => item.by === report.by && item.status !== 'pending');
  const subject = subjectOf(state, report);
  return {
    id: report.reportId,
    status: report.status,
    targetType: report.type,
    targetId: report.id,
    reason: report.reason,
    createdAt: report.at,
    subjectLabel: subject.label,
    subjectImages: subject.images,
    reportedUserId: subject.userId,
    reportedUserAvatar: subject.avatar,
    reportedUserBadge: subject.badge,
    context: subject.context,
    reporterId: report.by,
    reporterName: reporter?.name ?? null,
    reporterReviewed: filed.length,
    reporterUpheld: filed.filter((item) => item.status === 'resolved').length,
    messageContent: report.snapshot?.content ?? null,
    // Evidence opens through signed addresses that end; reading the list again issues fresh ones.
    attachments: (report.snapshot?.attachments ?? []).map((attachment) => asEvidence(state, attachment, now)),
    details: report.details ?? null,
    reviewerName: report.reviewerName ?? null,
  };
}

function messageRows(state, guildOf) {
  const rows = [];
  for (const [channelId, list] of state.chat.channels) {
    const guild = guildOf.get(channelId);
    const channel = guild?.channels?.find((item) => item.id === channelId);
    for (const message of list) {
      rows.push({ id: message.id, authorId: message.authorId, authorName: message.authorName, channelId, channelName: channel?.name ?? channelId, guildName: guild?.name ?? null, место: guild ? 'сервер' : 'личка', content: message.content ?? '', createdAt: message.createdAt, attachments: message.attachments ?? [] });
    }
  }
  return rows.sort((a, b) => b.createdAt.localeCompare(a.createdAt) || b.id.localeCompare(a.id));
}

/** Takes a message out of its channel; the message, or null when there was none. */
function removeMessage(state, id) {
  const found = findMessage(state, id);
  if (!found) return null;
  state.chat.channels.set(found.channelId, state.chat.channels.get(found.channelId).filter((item) => item !== found.message));
  withdrawUploads(state, found.message.attachments);
  void deliverMessageEvent(state, 'message.deleted', found.message);
  return found.message;
}

const channelGuilds = (state) => new Map([...state.guilds.values()].flatMap((guild) => (guild.channels ?? []).map((channel) => [channel.id, guild])));

export const adminContentPatterns = [
  operatorRoute('GET', /^\/api\/admin\/guilds$/, ({ state, res, url }) => {
    const q = (url.searchParams.get('q') ?? '').trim().toLowerCase();
    const found = [...state.guilds.values()].filter((guild) => q === '' || guild.name.toLowerCase().includes(q) || String(state.accounts.get(guild.ownerId)?.name ?? '').toLowerCase().includes(q));
    return send(res, 200, { строки: found.slice(0, GUILDS_SHOWN).map((guild) => guildRow(state, guild)), ещё: found.length > GUILDS_SHOWN });
  }),
  operatorRoute('GET', /^\/api\/admin\/guilds\/([^/]+)$/, ({ state, res, params }) => {
    const guild = state.guilds.get(params[0]);
    return guild ? send(res, 200, guildCard(state, guild)) : send(res, 404, { error: 'gone' });
  }),
  operatorRoute('GET', /^\/api\/admin\/guilds\/([^/]+)\/rows$/, ({ state, res, url, params }) => {
    const guild = state.guilds.get(params[0]);
    if (!guild) return send(res, 404, { error: 'gone' });
    const kind = url.searchParams.get('вид');
    const cursor = url.searchParams.get('cursor');
    if (!Object.hasOwn(CARD_LISTS, kind) || !CARD_LISTS[kind].cursor.test(cursor ?? '')) return send(res, 400, { error: 'invalid' });
    return send(res, 200, cardRows(state, guild, kind, cursor));
  }),
  operatorRoute('DELETE', /^\/api\/admin\/guilds\/([^/]+)$/, ({ state, res, me, params }) => {
    const guild = state.guilds.get(params[0]);
    if (!guild) return send(res, 404, { error: 'gone' });
    state.guilds.delete(guild.id);
    for (const id of guild.members) state.gatewayServer?.push({ t: 'guild:delete', d: { guildId: guild.id } }, id);
    journal(state, me.steamId64, 'guild.delete', 'guild', guild.id, { members: guild.members.size });
    return send(res, 200, { ok: true });
  }),
  ...['POST', 'DELETE'].map((method) =>
    operatorRoute(method, /^\/api\/admin\/guilds\/([^/]+)\/badge$/, ({ state, res, me, body, params }) => {
      const guild = state.guilds.get(params[0]);
      if (!guild) return send(res, 404, { error: 'gone' });
      const refused = changeGuildBadge(guild, method, body);
      if (refused) return send(res, refused.status, { error: refused.error });
      journal(state, me.steamId64, method === 'POST' ? 'guild.badge.grant' : 'guild.badge.remove', 'guild', guild.id, { badge: body.ключ ?? null, reason: body.причина.trim() });
      return send(res, 200, { ok: true, badge: guild.badge, badgeUntil: guild.badgeUntil });
    }),
  ),
  operatorRoute('DELETE', /^\/api\/admin\/guilds\/([^/]+)\/channels\/([^/]+)$/, ({ state, res, me, params }) => {
    const guild = state.guilds.get(params[0]);
    const channel = guild?.channels?.find((item) => item.id === params[1]);
    if (!channel) return send(res, 404, { error: 'gone' });
    guild.channels = guild.channels.filter((item) => item !== channel);
    state.chat.channels.delete(channel.id);
    for (const id of guild.members) state.gatewayServer?.push({ t: 'channel:delete', d: { guildId: guild.id, channelId: channel.id } }, id);
    journal(state, me.steamId64, 'channel.delete', 'guild', guild.id, { channelId: channel.id });
    return send(res, 200, { ok: true });
  }),

  operatorRoute('GET', /^\/api\/admin\/reports$/, ({ state, res, url }) => {
    const status = url.searchParams.get('status') ?? 'pending';
    const rows = reportsOf(state).filter((report) => report.status === status).reverse();
    const now = Date.now();
    const page = pageAfter(rows, (report) => report.reportId, url.searchParams.get('after'), REPORT_PAGE);
    if (!page) return refuseCursor(res);
    return send(res, 200, { items: page.map((report) => reportRow(state, report, now)) });
  }),
  operatorRoute('POST', /^\/api\/admin\/reports\/([^/]+)\/resolve$/, ({ state, res, me, body, params }) => {
    const report = reportsOf(state).find((item) => item.reportId === params[0]);
    if (!report || report.status !== 'pending') return send(res, 404, { error: 'gone' });
    if (!['delete', 'resolve', 'dismiss'].includes(body.action) || (body.action === 'delete' && report.type !== 'message')) return send(res, 400, { error: 'invalid' });
    if (body.action === 'delete') removeMessage(state, report.id);
    report.status = body.action === 'dismiss' ? 'dismissed' : 'resolved';
    report.reviewerName = me.name;
    journal(state, me.steamId64, `report.${body.action}`, 'report', report.reportId);
    pushAttention(state);
    return send(res, 200, { ok: true });
  }),

  operatorRoute('POST', /^\/api\/admin\/broadcast$/, ({ state, res, me, body }) => {
    const text = typeof body.text === 'string' ? body.text.trim() : '';
    const title = typeof body.title === 'string' ? body.title.trim() : '';
    if (text === '' || text.length > 500 || title.length > 80 || !LEVELS.has(body.level) || !HOURS.has(body.hours)) return send(res, 400, { error: 'invalid' });
    const notice = { id: randomUUID(), title: title || null, body: text, level: body.level, createdAt: new Date().toISOString(), expiresAt: new Date(Date.now() + body.hours * 3600_000).toISOString(), readCount: 0 };
    deskOf(state).notices.unshift(notice);
    state.notices.push({ id: notice.id, title: notice.title, text: notice.body, level: notice.level, expiresAt: notice.expiresAt });
    state.gatewayServer?.push({ t: 'notice:new', d: { id: notice.id, title: notice.title, text: notice.body, level: notice.level } });
    journal(state, me.steamId64, 'broadcast.send', 'notice', notice.id);
    return send(res, 200, { ok: true, id: notice.id });
  }),
  operatorRoute('GET', /^\/api\/admin\/notices$/, ({ state, res, url }) => {
    const rows = deskOf(state).notices;
    const page = pageAfter(rows, (notice) => notice.id, url.searchParams.get('cursor'), NOTICE_PAGE);
    if (!page) return refuseCursor(res);
    const more = page.length > 0 && rows.indexOf(page.at(-1)) < rows.length - 1;
    return send(res, 200, { items: page, ещё: more, курсор: more ? page.at(-1).id : null });
  }),
  operatorRoute('DELETE', /^\/api\/admin\/notices\/([^/]+)$/, ({ state, res, me, params }) => {
    const notice = deskOf(state).notices.find((item) => item.id === params[0]);
    if (!notice) return send(res, 404, { error: 'gone' });
    notice.expiresAt = new Date().toISOString();
    state.notices = state.notices.filter((item) => item.id !== notice.id);
    state.gatewayServer?.push({ t: 'notice:gone', d: { id: notice.id } });
    journal(state, me.steamId64, 'broadcast.remove', 'notice', notice.id);
    return send(res, 200, { ok: true });
  }),

  operatorRoute('GET', /^\/api\/admin\/messages$/, ({ state, res, me, url }) => {
    const q = (url.searchParams.get('q') ?? '').trim().toLowerCase();
    const channelId = url.searchParams.get('channelId');
    const authorId = url.searchParams.get('authorId');
    const before = url.searchParams.get('before');
    const limit = Math.min(FEED_MAX, Math.max(1, Number(url.searchParams.get('limit')) || 60));
    const rows = messageRows(state, channelGuilds(state)).filter(
      (row) => (q === '' || row.content.toLowerCase().includes(q)) && (!channelId || row.channelId === channelId) && (!authorId || row.authorId === authorId),
    );
    const page = pageAfter(rows, (row) => row.id, before, limit);
    if (!page) return refuseCursor(res);
    const more = page.length > 0 && rows.indexOf(page.at(-1)) < rows.length - 1;
    journal(state, me.steamId64, 'message.read', authorId ? 'user' : 'message', authorId ?? channelId ?? null, { ...(q ? { q } : {}), ...(channelId ? { channelId } : {}) });
    const now = Date.now();
    const shown = page.map((row) => ({ ...row, attachments: row.attachments.map((attachment) => asEvidence(state, attachment, now)) }));
    return send(res, 200, { строки: shown, курсор: more ? page.at(-1).id : null, ещё: more });
  }),
  operatorRoute('DELETE', /^\/api\/admin\/messages\/([^/]+)$/, ({ state, res, me, params }) => {
    const found = removeMessage(state, params[0]);
    if (!found) return send(res, 404, { error: 'gone' });
    state.gatewayServer?.pushToViewers({ t: 'msg:delete', d: { id: found.id, channelId: found.channelId } }, found.channelId);
    journal(state, me.steamId64, 'message.delete', 'message', found.id);
    return send(res, 200, { ok: true });
  }),

  operatorRoute('GET', /^\/api\/admin\/audit$/, ({ state, res, url }) => {
    const targetId = url.searchParams.get('targetId');
    const action = url.searchParams.get('action');
    const limit = Math.min(AUDIT_MAX, Math.max(1, Number(url.searchParams.get('limit')) || 50));
    const rows = deskOf(state).journal.filter((entry) => (!targetId || entry.targetId === targetId) && (!action || entry.action === action));
    const page = pageAfter(rows, (entry) => entry.id, url.searchParams.get('cursor'), limit);
    if (!page) return refuseCursor(res);
    const more = page.length > 0 && rows.indexOf(page.at(-1)) < rows.length - 1;
    return send(res, 200, { items: page, nextCursor: more ? page.at(-1).id : null });
  }),
];
