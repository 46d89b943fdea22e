// Opening a guild: one load per guild at a time, the frames that arrive meanwhile merged into its
// answer, and a guard so that a late answer moves the view only while the user still wants it there.
import { засеять } from './guildEvents';
import { z } from 'zod';
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { compareReactionRevision } from '../../shared/messages';
import { rolesForLevel } from './roleStyles';
import { guildDetailSchema, разобратьНабег, type Channel, type GuildDetail } from '../../shared/wire/guilds';
import { fatMember } from '../../shared/wire/slim';
import { toVoiceUser } from '../calls';
import { loadEmoji } from '../expressions';
import { endJournal, startJournal, type LoadJournal } from './guildLoadJournal';
import { saveReadState, selectChannel } from '../chat';
import { rememberedChannel } from './lastChannel';
import { me } from '../core/currentUser';
import { navigationGuard, type NavigationWish, объяснитьОтказ, serviceToast } from '../view';
import { FIRST_PAGE } from './memberPaging';
import { cancelOperation, ownPrivacyAction } from '../core/ownedOperations';
import { app, setApp, type AppState } from '../core/useApp';
import type { View } from '../view';

const ADMIN = 1;
const MANAGE_GUILD = 2;
const VIEW_CHANNEL = 1024;
const ROSTER_START_SLACK_MS = 2000;

const loadSchema = guildDetailSchema.extend({
  channelReads: z.record(z.string(), z.string()).optional().catch(undefined),
  непрочитано: z.record(z.string(), z.number().int().min(0)).optional().catch(undefined),
  voiceStates: z.record(z.string(), z.array(z.looseObject({ id: z.string() }))).optional().catch(undefined),
  voiceAges: z.record(z.string(), z.number().min(0)).optional().catch(undefined),
  timeouts: z.record(z.string(), z.string()).optional().catch(undefined),
  voiceRestrictions: z.record(z.string(), z.object({ muted: z.boolean(), deafened: z.boolean() })).optional().catch(undefined),
  raid: z.unknown().optional(),
});
type LoadedGuild = z.infer<typeof loadSchema>;
type Destination = 'guild' | 'boosts';

function управляет(guild: GuildDetail): boolean {
  const user = me()?.steamId64;
  if (guild.ownerId === user) return true;
  if (guild.me) return guild.me.owner || (guild.me.permissions & (ADMIN | MANAGE_GUILD)) !== 0;
  return guild.members.some((member) => member.steamId64 === user && member.role === 'admin');
}

export function isReadableChannel(guild: GuildDetail, channel: Channel): boolean {
  const mask = guild.channelPerms?.[channel.id];
  if (mask !== undefined) return (mask & VIEW_CHANNEL) !== 0;
  return !channel.private || управляет(guild);
}

/** The remembered text channel when still readable, else the first readable one. */
export function firstReadable(guild: GuildDetail, remembered: string | null = null): string | null {
  const readable = guild.channels.filter((channel) => channel.type === 'text' && isReadableChannel(guild, channel));
  return readable.find((channel) => channel.id === remembered)?.id ?? readable[0]?.id ?? null;
}

function readDetail(body: unknown, id: string): LoadedGuild | null {
  const record = body !== null && typeof body === 'object' ? (body as Record<string, unknown>) : null;
  const members = Array.isArray(record?.members)
    ? record.members.map((member: unknown) => (member !== null && typeof member === 'object' ? fatMember(member as Record<string, unknown>) : member))
    : record?.members;
  const parsed = loadSchema.safeParse(record ? { ...record, members } : body);
  return parsed.success && parsed.data.id === id ? parsed.data : null;
}

interface Selection {
  job: Promise<void>;
  /** The destination this selection serves; a repeated call brings it up to date. */
  wish: NavigationWish;
}
const selections = new Map<string, Selection>();

/** The newer of the rail's and the answer's boost projections, by revision. */
function boostProjection(state: AppState, answer: LoadedGuild): Pick<GuildDetail, 'level' | 'boosts' | 'boostRevision'> {
  const known = state.guilds.find((guild) => guild.id === answer.id);
  const source = known && compareReactionRevision(known.boostRevision, answer.boostRevision) > 0 ? known : answer;
  const projection: Pick<GuildDetail, 'level' | 'boosts' | 'boostRevision'> = {};
  if (source.level !== undefined) projection.level = source.level;
  if (source.boosts !== undefined) projection.boosts = source.boosts;
  if (source.boostRevision !== undefined) projection.boostRevision = source.boostRevision;
  return projection;
}

type Projection = ReturnType<typeof boostProjection>;

function detailOf(answer: LoadedGuild, projection: Projection, journal: LoadJournal): LoadedGuild {
  const guild: LoadedGuild = { ...answer, ...projection, channelPerms: { ...(answer.channelPerms ?? {}), ...Object.fromEntries(journal.права) } };
  guild.channels = answer.channels.map((channel) => (channel.topic !== null && !isReadableChannel(guild, channel) ? { ...channel, topic: null } : channel));
  if (answer.roles) guild.roles = [...rolesForLevel(answer.roles, guild.level)];
  return guild;
}

/** The read rule of the unread load, applied to the channels of the answer. */
function unreadOf(state: AppState, guild: LoadedGuild, opening: string | null): AppState['unread'] {
  const unread = { ...state.unread };
  const manager = управляет(guild);
  for (const channel of guild.channels) {
    if (channel.type !== 'text' || channel.id === opening || (channel.private && !manager) || !isReadableChannel(guild, channel)) continue;
    if ((unread[channel.id] ?? 0) > 0) continue;
    const last = Date.parse(guild.channelReads?.[channel.id] ?? '');
    const read = Date.parse(state.lastRead[channel.id] ?? '');
    if (Number.isFinite(last) && !(last <= read)) unread[channel.id] = guild.непрочитано?.[channel.id] || 1;
  }
  return unread;
}

function voiceOf(state: AppState, guild: LoadedGuild): Partial<AppState> {
  if (!guild.voiceStates) return {};
  const voiceStates = { ...state.voiceStates };
  const voiceStarts = { ...state.voiceStarts };
  const now = Date.now();
  for (const channel of guild.channels) {
    if (channel.type !== 'voice' || channel.id in state.voiceStateCuts) continue;
    const roster = guild.voiceStates[channel.id];
    if (!roster || roster.length === 0) {
      delete voiceStates[channel.id];
      delete voiceStarts[channel.id];
      continue;
    }
    const old = new Map((state.voiceStates[channel.id] ?? []).map((user) => [user.id, user]));
    voiceStates[channel.id] = roster.map((user) => toVoiceUser(user, old.get(user.id)));
    const age = guild.voiceAges?.[channel.id];
    const known = voiceStarts[channel.id];
    if (age !== undefined && (known === undefined || Math.abs(known - (now - age)) >= ROSTER_START_SLACK_MS)) voiceStarts[channel.id] = now - age;
  }
  return { voiceStates, voiceStarts, voiceRosterVersion: state.voiceRosterVersion + 1 };
}

function peopleOf(state: AppState, guild: LoadedGuild, journal: LoadJournal): Partial<AppState> {
  const presence = { ...state.presence };
  if (!journal.людейСверх) {
    for (const member of guild.members) if (typeof member.online === 'boolean' && !journal.люди.has(member.steamId64)) presence[member.steamId64] = member.online;
  }
  const now = Date.now();
  const timeouts = Object.fromEntries(Object.entries(guild.timeouts ?? {}).filter(([, until]) => Date.parse(until) > now));
  const voiceRestrictions = Object.fromEntries(Object.entries(guild.voiceRestrictions ?? {}).filter(([, limit]) => limit.muted || limit.deafened));
  const набеги = { ...state.набеги };
  const raid = разобратьНабег(guild.raid);
  if (raid) набеги[guild.id] = raid;
  else delete набеги[guild.id];
  return { presence, timeouts, voiceRestrictions, набеги };
}

export function selectGuild(id: string, refresh = false, keepChannel = false, destination: Destination = 'guild'): Promise<void> {
  const вид: View = refresh ? app().view : destination;
  // A refresh does not move the user, so it serves whatever they want now.
  const wish = refresh ? navigationGuard.latest() : navigationGuard.mark(вид, id);
  const running = selections.get(id);
  if (running) {
    running.wish = wish;
    setApp({ currentGuildId: id, view: вид });
    return running.job;
  }
  if (!(refresh && app().guild?.id === id)) {
    cancelOperation('guild-member-page');
    cancelOperation('guild-me');
  }
  const previous = { currentGuildId: app().currentGuildId, currentChannelId: app().currentChannelId, view: app().view };
  setApp((state) => ({
    currentGuildId: id,
    view: вид,
    currentChannelId: refresh && state.currentGuildId === id ? state.currentChannelId : null,
    guildLoading: id,
    ...FIRST_PAGE,
  }));
  const chosen = app().currentChannelId;
  const journal = startJournal(id);
  const operation = ownPrivacyAction(undefined, 'guild-selection');
  const selection = { wish } as Selection;
  const stillWanted = () => navigationGuard.current(selection.wish) && app().currentGuildId === id && app().view === selection.wish.view;

  const restore = (status: number | null) =>
    setApp((state) => {
      const held = state.guild;
      const back: Partial<AppState> = {
        guildLoading: state.guildLoading === id ? null : state.guildLoading,
        currentGuildId: held?.id ?? null,
        // A channel chosen meanwhile (a DM opened during the load) is the user's, not ours to restore.
        currentChannelId:
          state.currentChannelId !== chosen ? state.currentChannelId : held && held.id === previous.currentGuildId ? previous.currentChannelId : null,
      };
      if (stillWanted()) {
        const nothingToShow = !held && (status === 403 || status === 404 || previous.view === 'guild' || previous.view === 'boosts');
        back.view = nothingToShow ? 'home' : previous.view;
      }
      return back;
    });

  const finish = (answer: LoadedGuild) => {
    let target: string | null = null;
    setApp((state) => {
      const projection = boostProjection(state, answer);
      const guild = detailOf(answer, projection, journal);
      const kept = guild.channels.find((channel) => channel.id === state.currentChannelId);
      if (selection.wish.view === 'guild' && !keepChannel && stillWanted() && !(kept && isReadableChannel(guild, kept))) target = firstReadable(guild, rememberedChannel(id));
      return {
        guild,
        guildLoading: state.guildLoading === id ? null : state.guildLoading,
        guilds: state.guilds.map((summary) => (summary.id === id ? { ...summary, ...projection } : summary)),
        unread: unreadOf(state, guild, target ?? state.currentChannelId),
        channelGuild: { ...state.channelGuild, ...Object.fromEntries(guild.channels.map((channel) => [channel.id, id])) },
        voiceNames: { ...state.voiceNames, ...Object.fromEntries(guild.channels.filter((channel) => channel.type === 'voice').map((channel) => [channel.id, channel.name])) },
        ...voiceOf(state, guild),
        ...peopleOf(state, guild, journal),
      };
    });
    saveReadState();
    void loadEmoji(id);
    засеять(id, answer.events ?? []);
    if (target) selectChannel(target, { сервером: true });
  };

  const job = (async () => {
    const answer = await operation.wait(запрос(`/api/guilds/${encodeURIComponent(id)}`));
    if (!answer.ok) return;
    const outcome: RequestOutcome = answer.value;
    const detail = outcome.ok ? readDetail(await outcome.json(), id) : null;
    if (!operation.current()) return;
    if (app().currentGuildId !== id) {
      setApp((state) => (state.guildLoading === id ? { guildLoading: null } : {}));
      return;
    }
    if (!detail) {
      restore(outcome.status);
      return объяснитьОтказ('Сервер не открылся', outcome, { 403: 'Вас больше нет на этом сервере.', 404: 'Этого сервера больше нет — обновите страницу.' });
    }
    if (journal.переполнен) {
      restore(null);
      return serviceToast(`guild-live-read-${id}`, 'Сервер не обновлён', 'Не удалось обновить сервер. Откройте его ещё раз.');
    }
    finish(detail);
  })().finally(() => {
    selections.delete(id);
    endJournal(journal);
    operation.release();
  });
  selection.job = job;
  selections.set(id, selection);
  return job;
}
