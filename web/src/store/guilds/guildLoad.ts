// Opening a guild: one load per guild at a time, the frames that arrive meanwhile merged into its
// answer, and a guard so that a late answer moves the view only while the user still wants it there.
import { засеять } from './guildEvents';
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { compareReactionRevision } from '../../shared/messages';
import { rolesForLevel } from './roleStyles';
import { разобратьНабег, type Channel, type GuildDetail } from '../../shared/wire/guilds';
import { guildLoadSchema, type GuildLoad } from '../../shared/wire/guildReads';
import { callAtRead, nameVoiceRooms, takeGuildRosters, type CallAtRead } from '../calls';
import { loadEmoji } from '../expressions';
import { endJournal, startJournal, type LoadJournal } from './guildLoadJournal';
import { addUnreadCounts, learnChannelGuilds, saveReadState, selectChannel, takeTimeouts } from '../chat';
import { notePresence } from '../people';
import { rememberedChannel } from './lastChannel';
import { me } from '../core/currentUser';
import { moveTo, navigationGuard, type NavigationWish, объяснитьОтказ, serviceToast } from '../view';
import { FIRST_PAGE } from './memberPaging';
import { cancelOperation, ownPrivacyAction } from '../core/ownedOperations';
import { app, inOneWrite, type AppState } from '../core/useApp';
import { setGuilds } from './setGuilds';
import { mayLeaveServer } from './serverHolds';
import type { Place, View } from '../view';

const ADMIN = 1;
const MANAGE_GUILD = 2;
const VIEW_CHANNEL = 1024;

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

function readDetail(body: unknown, id: string): GuildLoad | null {
  const parsed = guildLoadSchema.safeParse(body);
  return parsed.success && parsed.data.id === id ? parsed.data : null;
}

interface Selection {
  job: Promise<void>;
  /** The destination this selection serves; a repeated call brings it up to date. */
  wish: NavigationWish;
}
const selections = new Map<string, Selection>();

/** The newer of the rail's and the answer's boost projections, by revision. */
function boostProjection(state: AppState, answer: GuildLoad): Pick<GuildDetail, 'level' | 'boosts' | 'boostRevision'> {
  const known = state.guilds.find((guild) => guild.id === answer.id);
  const source = known && compareReactionRevision(known.boostRevision, answer.boostRevision) > 0 ? known : answer;
  const projection: Pick<GuildDetail, 'level' | 'boosts' | 'boostRevision'> = {};
  if (source.level !== undefined) projection.level = source.level;
  if (source.boosts !== undefined) projection.boosts = source.boosts;
  if (source.boostRevision !== undefined) projection.boostRevision = source.boostRevision;
  return projection;
}

type Projection = ReturnType<typeof boostProjection>;

function detailOf(answer: GuildLoad, projection: Projection, journal: LoadJournal): GuildLoad {
  const guild: GuildLoad = { ...answer, ...projection, channelPerms: { ...(answer.channelPerms ?? {}), ...Object.fromEntries(journal.права) } };
  guild.channels = answer.channels.map((channel) => (channel.topic !== null && !isReadableChannel(guild, channel) ? { ...channel, topic: null } : channel));
  if (answer.roles) guild.roles = [...rolesForLevel(answer.roles, guild.level)];
  return guild;
}

/** The read rule of the unread load, applied to the channels of the answer: the channels it finds unread. */
function unreadOf(state: AppState, guild: GuildLoad, opening: string | null): Record<string, number> {
  const found: Record<string, number> = {};
  const manager = управляет(guild);
  for (const channel of guild.channels) {
    if (channel.type !== 'text' || channel.id === opening || (channel.private && !manager) || !isReadableChannel(guild, channel)) continue;
    if ((state.unread[channel.id] ?? 0) > 0) continue;
    const last = Date.parse(guild.channelReads?.[channel.id] ?? '');
    const read = Date.parse(state.lastRead[channel.id] ?? '');
    if (Number.isFinite(last) && !(last <= read)) found[channel.id] = guild.непрочитано?.[channel.id] || 1;
  }
  return found;
}

/** Who of the members is online, unless a presence frame told it during the load. */
function presenceOf(guild: GuildLoad, journal: LoadJournal): Record<string, boolean> {
  const online: Record<string, boolean> = {};
  if (journal.peopleOverflow) return online;
  for (const member of guild.members) if (typeof member.online === 'boolean' && !journal.люди.has(member.steamId64)) online[member.steamId64] = member.online;
  return online;
}

function restrictionsOf(state: AppState, guild: GuildLoad): Pick<AppState, 'voiceRestrictions' | 'набеги'> {
  const voiceRestrictions = Object.fromEntries(Object.entries(guild.voiceRestrictions ?? {}).filter(([, limit]) => limit.muted || limit.deafened));
  const набеги = { ...state.набеги };
  const raid = разобратьНабег(guild.raid);
  if (raid) набеги[guild.id] = raid;
  else delete набеги[guild.id];
  return { voiceRestrictions, набеги };
}

export function selectGuild(id: string, refresh = false, keepChannel = false, destination: Destination = 'guild'): Promise<void> {
  if (!refresh && app().currentGuildId !== id && !mayLeaveServer()) return Promise.resolve();
  const вид: View = refresh ? app().view : destination;
  // A refresh does not move the user, so it serves whatever they want now.
  const wish = refresh ? navigationGuard.latest() : navigationGuard.mark(вид, id);
  const running = selections.get(id);
  if (running) {
    running.wish = wish;
    moveTo({ currentGuildId: id, view: вид });
    return running.job;
  }
  if (!(refresh && app().guild?.id === id)) {
    cancelOperation('guild-member-page');
    cancelOperation('guild-me');
  }
  const previous = { currentGuildId: app().currentGuildId, currentChannelId: app().currentChannelId, view: app().view };
  inOneWrite(() => {
    moveTo((state) => ({ currentGuildId: id, view: вид, currentChannelId: refresh && state.currentGuildId === id ? state.currentChannelId : null }));
    setGuilds({ guildLoading: id, ...FIRST_PAGE });
  });
  const chosen = app().currentChannelId;
  const journal = startJournal(id);
  const operation = ownPrivacyAction(undefined, 'guild-selection');
  const selection = { wish } as Selection;
  const stillWanted = () => navigationGuard.current(selection.wish) && app().currentGuildId === id && app().view === selection.wish.view;

  const restore = (status: number | null) =>
    inOneWrite(() => {
      const state = app();
      const held = state.guild;
      const back: Partial<Place> = {
        currentGuildId: held?.id ?? null,
        // A channel chosen meanwhile (a DM opened during the load) is the user's, not ours to restore.
        currentChannelId:
          state.currentChannelId !== chosen ? state.currentChannelId : held && held.id === previous.currentGuildId ? previous.currentChannelId : null,
      };
      if (stillWanted()) {
        const nothingToShow = !held && (status === 403 || status === 404 || previous.view === 'guild' || previous.view === 'boosts');
        back.view = nothingToShow ? 'home' : previous.view;
      }
      setGuilds({ guildLoading: state.guildLoading === id ? null : state.guildLoading });
      moveTo(back);
    });

  const finish = (answer: GuildLoad, call: CallAtRead) => {
    let target: string | null = null;
    inOneWrite(() => {
      const state = app();
      const projection = boostProjection(state, answer);
      const guild = detailOf(answer, projection, journal);
      const kept = guild.channels.find((channel) => channel.id === state.currentChannelId);
      if (selection.wish.view === 'guild' && !keepChannel && stillWanted() && !(kept && isReadableChannel(guild, kept))) target = firstReadable(guild, rememberedChannel(id));
      setGuilds({
        guild,
        guildLoading: state.guildLoading === id ? null : state.guildLoading,
        guilds: state.guilds.map((summary) => (summary.id === id ? { ...summary, ...projection } : summary)),
        ...restrictionsOf(state, guild),
      });
      addUnreadCounts(unreadOf(state, guild, target ?? state.currentChannelId));
      learnChannelGuilds(Object.fromEntries(guild.channels.map((channel) => [channel.id, id])));
      nameVoiceRooms(Object.fromEntries(guild.channels.filter((channel) => channel.type === 'voice').map((channel) => [channel.id, channel.name])));
      takeGuildRosters(guild, call);
      notePresence(presenceOf(guild, journal));
      const now = Date.now();
      takeTimeouts(Object.fromEntries(Object.entries(guild.timeouts ?? {}).filter(([, until]) => Date.parse(until) > now)));
    });
    saveReadState();
    void loadEmoji(id);
    засеять(id, answer.events ?? []);
    if (target) selectChannel(target, { сервером: true });
  };

  const job = (async () => {
    const call = callAtRead();
    const answer = await operation.wait(запрос(`/api/guilds/${encodeURIComponent(id)}`));
    if (!answer.ok) return;
    const outcome: RequestOutcome = answer.value;
    const detail = outcome.ok ? readDetail(await outcome.json(), id) : null;
    if (!operation.current()) return;
    if (app().currentGuildId !== id) {
      setGuilds((state) => (state.guildLoading === id ? { guildLoading: null } : {}));
      return;
    }
    if (!detail) {
      restore(outcome.status);
      return объяснитьОтказ('Сервер не открылся', outcome, { 403: 'Вас больше нет на этом сервере.', 404: 'Этого сервера больше нет — обновите страницу.' });
    }
    if (journal.overflowed) {
      restore(null);
      return serviceToast(`guild-live-read-${id}`, 'Сервер не обновлён', 'Не удалось обновить сервер. Откройте его ещё раз.');
    }
    finish(detail, call);
  })().finally(() => {
    selections.delete(id);
    endJournal(journal);
    operation.release();
  });
  selection.job = job;
  selections.set(id, selection);
  return job;
}
