// A server's settings window: the pages the member's rights open, the first page an opening lands
// on, the rail's badges and alarms, and every page's guards. Keyed by user and server, so a change
// of either starts a fresh window.
import { useEffect, useMemo, useRef, useState } from 'react';
import { preloadChunk } from '../../kit/chunks';
import { UnsavedBar } from '../../kit/UnsavedBar';
import { useSession } from '../../services/session/useSession';
import { useApp } from '../../store';
import type { GuildDetail } from '../../shared/wire/guilds';
import { usePendingJoinRequestsCount } from '../../window/pendingJoinRequests';
import { ownPermissions } from '../../shared/rank';
import { SettingsShell, useUnsavedGuard } from '../settings';
import { ChunkPageView, PREFETCHED, type PageContext, type PageHandle } from './guildPageTable';
import { firstGuildPage, GUILD_GROUPS, guildPageHead, isGuildPage, pageOpen, visibleGuildGroups, type GateFlags, type GuildPage } from './guildSections';
import { loadGuildIndex } from './guildIndex';
import { OwnPages } from './OwnPages';
import { useServerHold } from './useServerHold';
import { OverviewBar } from './overview/OverviewBar';
import { useOverview } from './overview/useOverview';
import './guildSettings.css';

export interface GuildSettingsModalProps {
  guildId: string;
  section?: string | null;
  onClose: () => void;
  открытьБусты?: () => void;
}

const SHARED_DRAFT: ReadonlySet<GuildPage> = new Set(['overview', 'boosts', 'access']);
const OWN: ReadonlySet<GuildPage> = new Set(['overview', 'boosts']);
const labelOf = (id: GuildPage) => GUILD_GROUPS.flatMap((group) => group.items).find((item) => item.id === id)?.label ?? id;
const NO_EMOJI: readonly unknown[] = [];

function useMarks(guild: GuildDetail, mask: number, flags: GateFlags) {
  const requests = usePendingJoinRequestsCount(guild.id, pageOpen('requests', mask, flags));
  const raid = useApp((state) => state.набеги[guild.id]);
  const emoji = useApp((state) => (state.emoji[guild.id] ?? NO_EMOJI) as readonly { frozen?: unknown }[]);
  const frozenEmoji = emoji.filter((item) => item.frozen === true).length;
  const [now] = useState(Date.now);
  const raidUntil = raid && raid.until > now ? new Date(raid.until).toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit' }) : null;
  return { requests, raidUntil, frozenEmoji, frozenStickers: 0 };
}

function Window({ guild, me, section, onClose, открытьБусты }: { guild: GuildDetail; me: string } & Omit<GuildSettingsModalProps, 'guildId'>) {
  const bots = useSession((state) => state.user?.bots === true);
  const mask = ownPermissions(guild, me);
  const flags = useMemo(() => ({ bots }), [bots]);
  const marks = useMarks(guild, mask, flags);
  const { requests, raidUntil, frozenEmoji, frozenStickers } = marks;
  const groups = useMemo(() => visibleGuildGroups(mask, flags, { requests, raidUntil, frozenEmoji, frozenStickers }), [mask, flags, requests, raidUntil, frozenEmoji, frozenStickers]);
  const [active, setActive] = useState<GuildPage>(() => firstGuildPage(section, mask, flags));

  const rolesGuard = useRef<(() => boolean) | null>(null);
  const [rolesBlocked, setRolesBlocked] = useState(0);
  const [handle, setHandle] = useState<PageHandle | null>(null);
  const overview = useOverview(guild, me, pageOpen('overview', mask, flags));
  // A draft kept after the right went away stays on screen with its note.
  const accessPending = active === 'access' && !!handle && (handle.dirty || !!handle.unknown || !!handle.conflict);
  const keptDraft = SHARED_DRAFT.has(active) && (overview.flags.needsAttention || accessPending);
  const shown: GuildPage = pageOpen(active, mask, flags) || keptDraft ? active : firstGuildPage(null, mask, flags);
  const overviewSaving = overview.state.phase === 'saving';
  const overviewGuard = useUnsavedGuard(overview.flags.needsAttention || overviewSaving || overview.upload.busy);
  const ownState = { alarm: overviewGuard.тревога, busy: overview.flags.busy && overview.state.loaded !== null, saving: overviewSaving || handle?.busy === true };

  useEffect(() => {
    for (const name of PREFETCHED) preloadChunk(name);
  }, []);

  const pagesMayLeave = () => (rolesGuard.current ? rolesGuard.current() : true) && (handle ? handle.mayLeave() : true);
  const mayClose = () => {
    if (ownState.saving) return false;
    if (!overviewGuard.можноЗакрыть()) return false;
    return pagesMayLeave();
  };
  useServerHold(mayClose);
  const mayGo = (id: string) => {
    if (!isGuildPage(id) || ownState.saving) return false;
    if (shown === 'access' && handle && (handle.dirty || handle.unknown || handle.conflict) && !handle.mayLeave()) return false;
    if (SHARED_DRAFT.has(shown) && SHARED_DRAFT.has(id)) return !ownState.busy && !overview.upload.busy;
    return mayClose();
  };

  const context: PageContext = {
    guildId: guild.id,
    myId: me,
    mask,
    onGuardChange: (guard) => (rolesGuard.current = guard),
    onBlocked: () => setRolesBlocked((count) => count + 1),
    onDraftChange: setHandle,
    overview,
    onOpen: (id) => mayGo(id) && setActive(id),
    ...(открытьБусты ? { открытьБусты } : {}),
  };
  const shake = ownState.alarm + rolesBlocked + (handle?.alarm ?? 0);

  return (
    <SettingsShell
      title="Настройки сервера"
      вид="сервер"
      groups={groups}
      active={shown}
      onSelect={(id) => isGuildPage(id) && setActive(id)}
      onClose={onClose}
      head={guildPageHead(shown)}
      railHead={<h2 className="guild-settings-rail-name">{guild.name}</h2>}
      можноЗакрыть={mayClose}
      можноПерейти={mayGo}
      дрожь={shake}
      занят={ownState.saving}
      searchable
      примерыПоиска={['бан', 'роль', 'приглашение']}
      загрузитьУказатель={() => loadGuildIndex()}
      плашка={<PageBar page={shown} overview={overview} handle={handle} тревога={shake} />}
    >
      {overview.cropper}
      {OWN.has(shown) ? (
        <OwnPages page={shown} guild={guild} owner={guild.ownerId === me} overview={overview} onOpen={setActive} />
      ) : (
        <ChunkPageView id={shown} label={labelOf(shown)} context={context} />
      )}
    </SettingsShell>
  );
}

function PageBar({ page, overview, handle, тревога }: { page: GuildPage; overview: ReturnType<typeof useOverview>; handle: PageHandle | null; тревога: number }) {
  if (SHARED_DRAFT.has(page)) return <OverviewBar overview={overview} access={page === 'access' ? handle : null} onAccess={page === 'access'} тревога={тревога} />;
  if ((page === 'automod' || page === 'webhooks' || page === 'tag' || page === 'profile') && handle?.save)
    return (
      <UnsavedBar
        open={handle.dirty || handle.busy || !!handle.unknown || !!handle.conflict}
        тревога={тревога}
        сохраняется={handle.busy}
        отказ={handle.refusal ?? null}
        saveDisabled={!!handle.invalid || !!handle.unknown || !!handle.conflict}
        onReset={() => handle.reset?.()}
        onSave={() => void handle.save?.()}
      />
    );
  return null;
}

export function GuildSettingsModal({ guildId, ...rest }: GuildSettingsModalProps) {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const guild = useApp((state) => (state.guild?.id === guildId ? state.guild : null));
  if (!guild || me === '') return null;
  return <Window key={`${me}|${guildId}`} guild={guild} me={me} {...rest} />;
}

export default GuildSettingsModal;
