// The rail of servers at the far left: home, direct-message shortcuts, the user's servers and folders
// in their saved order (a keyboard tree with drag and drop), and the buttons to make or find a server.
import { ChatsTeardrop, Compass, Plus } from '@phosphor-icons/react';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { ContextMenu } from '../menus';
import type { MenuItem } from '../menus';
import { captureSessionOwner, useSession } from '../../services/session/useSession';
import { orderBy } from '../../shared/orderBy';
import type { GuildSummary } from '../../shared/wire/guilds';
import type { GuildRail } from '../../shared/wire/guildRail';
import * as store from '../../store';
import { selectMyVoiceRoom, useVoice } from '../../store/voice';
import type { ReportTarget } from '../chat';
import { ReportModal } from '../chat';
import { CreateGuildModal, GuildFolderEditor } from './chunks';
import { PanelGuard } from '../../kit/PanelGuard';
import { DmShortcuts } from './rail/DmShortcuts';
import { NewMessagesPill } from './rail/NewMessagesPill';
import { RailCard, useRailCard } from './rail/RailCard';
import { FolderEntry, GuildEntry, type GuildVoice, type TreePlace } from './rail/RailEntries';
import { folderCreateRefusal, folderMenu, guildMenu, type FolderEditorRequest, type RailActions } from './rail/railMenus';
import { railMoveByKey } from './rail/railKeys';
import { railToast, saveRail } from './rail/railSave';
import { guildCounts, railOf } from './rail/railView';
import { useRailDrag } from './rail/useRailDrag';
import './rail/rail.css';

function useRail(): GuildRail {
  const saved = useSession((state) => (state.user?.settings as Record<string, unknown> | undefined)?.guildRail);
  const guilds = store.useApp((state) => state.guilds);
  const order = store.useApp((state) => state.guildOrder);
  return useMemo(() => railOf(saved, guilds, order), [saved, guilds, order]);
}

function useGuildVoices(): Map<string, GuildVoice> {
  const voiceStates = store.useApp((state) => state.voiceStates);
  const channelGuild = store.useApp((state) => state.channelGuild);
  const myRoom = useVoice(selectMyVoiceRoom);
  return useMemo(() => {
    const voices = new Map<string, GuildVoice>();
    for (const [channelId, people] of Object.entries(voiceStates)) {
      const guildId = channelGuild[channelId];
      if (!guildId || people.length === 0) continue;
      const known = voices.get(guildId) ?? { here: false, sharing: false, cam: false };
      voices.set(guildId, {
        here: known.here || (myRoom !== null && channelGuild[myRoom] === guildId),
        sharing: known.sharing || people.some((person) => person.sharing),
        cam: known.cam || people.some((person) => person.cam),
      });
    }
    return voices;
  }, [voiceStates, channelGuild, myRoom]);
}

function useGuildCounts() {
  const unread = store.useApp((state) => state.unread);
  const mentioned = store.useApp((state) => state.mentioned);
  const channelGuild = store.useApp((state) => state.channelGuild);
  const muteLevels = store.useApp((state) => state.muteLevels);
  const mutes = store.useApp((state) => state.mutes);
  const guilds = store.useApp((state) => state.guilds);
  return useMemo(() => guildCounts({ unread, mentioned, channelGuild, muteLevels, mutes, guilds }), [unread, mentioned, channelGuild, muteLevels, mutes, guilds]);
}

export function ServerRail({ closeDrawers }: { closeDrawers: () => void }) {
  const rail = useRail();
  const guilds = store.useApp((state) => state.guilds);
  const order = store.useApp((state) => state.guildOrder);
  const view = store.useApp((state) => state.view);
  const current = store.useApp((state) => state.currentGuildId);
  const currentDm = store.useApp((state) => state.currentDmId);
  const mutes = store.useApp((state) => state.mutes);
  const counts = useGuildCounts();
  const voices = useGuildVoices();
  const root = useRef<HTMLElement>(null);
  const card = useRailCard(root);
  const scroller = useRef<HTMLDivElement>(null);
  const [pressed, setPressed] = useState<string | null>(null);
  const [held, setHeld] = useState<string | null>(null);
  const [focusKey, setFocusKey] = useState<string | null>(null);
  const [menu, setMenu] = useState<{ x: number; y: number; items: MenuItem[]; label: string; header?: string } | null>(null);
  const [editor, setEditor] = useState<FolderEditorRequest | null>(null);
  const [report, setReport] = useState<ReportTarget | null>(null);
  const [creating, setCreating] = useState(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => void (mounted.current = false);
  }, []);
  // Menus and editors belong to the user who opened them.
  const user = useSession((state) => state.user?.steamId64 ?? null);
  const [menuOwner, setMenuOwner] = useState(user);
  if (menuOwner !== user) {
    setMenuOwner(user);
    setMenu(null);
    setEditor(null);
    setReport(null);
  }
  // A conversation opened from the rail is held there until the user leaves it.
  if (held !== null && view !== 'dm' && pressed === null) setHeld(null);

  const byId = useMemo(() => new Map(guilds.map((guild) => [guild.id, guild])), [guilds]);
  const latestRail = useRef(rail);
  useLayoutEffect(() => {
    latestRail.current = rail;
  });
  const save = useCallback((change: (rail: GuildRail) => GuildRail) => void saveRail(latestRail.current, change), []);
  const actions = useCallback((): RailActions => {
    const owner = captureSessionOwner();
    // A menu opened a while ago may ask for a folder the rail can no longer make.
    const openEditor = (request: FolderEditorRequest) => {
      const refusal = request.mode === 'create' ? folderCreateRefusal(latestRail.current, request.guildId) : null;
      if (refusal) railToast(refusal);
      else setEditor(request);
    };
    return { current: () => owner() && mounted.current, save, openEditor, openReport: setReport };
  }, [save]);

  useRailDrag({
    root,
    scroller,
    rail,
    onDrop: (next) => save(() => next),
    onLongPress: (key, x, y) => openMenu(key, x, y),
  });

  function openMenu(key: string, x: number, y: number) {
    const id = key.slice(key.indexOf(':') + 1);
    if (key.startsWith('folder:')) {
      const folder = latestRail.current.find((node) => node.kind === 'folder' && node.id === id);
      if (folder?.kind === 'folder') setMenu({ x, y, items: folderMenu(folder, actions()), label: folder.name, header: folder.name });
      return;
    }
    const guild = byId.get(id);
    if (guild) setMenu({ x, y, items: guildMenu(guild, latestRail.current, counts.get(id), actions()), label: guild.name });
  }

  const activate = (run: () => void, mark: string) => {
    setPressed(mark);
    requestAnimationFrame(() => {
      run();
      setPressed(null);
      closeDrawers();
    });
  };
  const openGuild = (id: string) => activate(() => void store.selectGuild(id), `guild:${id}`);
  const openDm = (id: string) => {
    setHeld(id);
    activate(() => {
      store.goHome();
      store.selectDm(id);
    }, `dm:${id}`);
  };
  const toggleFolder = (folderId: string) => save((next) => next.map((node) => (node.kind === 'folder' && node.id === folderId ? { ...node, collapsed: !node.collapsed } : node)));

  const onTreeKey = (event: KeyboardEvent<HTMLElement>, key: string) => {
    const tree = event.currentTarget.closest('[role="tree"]');
    if (!tree) return;
    const items = [...tree.querySelectorAll<HTMLElement>('[role="treeitem"]')].filter((item) => !item.closest('[inert],[hidden]'));
    const keys = items.map((item) => item.dataset.sortKey as string);
    const at = keys.indexOf(key);
    const focus = (index: number) => items[Math.max(0, Math.min(items.length - 1, index))]?.focus();
    const folder = key.startsWith('folder:') ? rail.find((node) => node.kind === 'folder' && `folder:${node.id}` === key) : undefined;
    if (event.altKey && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) {
      const next = railMoveByKey(rail, keys, key, event.key === 'ArrowUp' ? -1 : 1);
      if (next) save(() => next);
      requestAnimationFrame(() => tree.querySelector<HTMLElement>(`[data-sort-key="${CSS.escape(key)}"]`)?.focus());
    } else if (event.key === 'ArrowDown') focus(at + 1);
    else if (event.key === 'ArrowUp') focus(at - 1);
    else if (event.key === 'Home') focus(0);
    else if (event.key === 'End') focus(items.length - 1);
    else if (event.key === 'ArrowRight' && folder?.kind === 'folder') {
      if (folder.collapsed) toggleFolder(folder.id);
      else focus(at + 1);
    } else if (event.key === 'ArrowLeft') {
      if (folder?.kind === 'folder' && !folder.collapsed) toggleFolder(folder.id);
      else {
        const parent = store.folderForGuild(rail, key.slice('guild:'.length));
        if (key.startsWith('guild:') && parent) tree.querySelector<HTMLElement>(`[data-sort-key="folder:${CSS.escape(parent.id)}"]`)?.focus();
        else return;
      }
    } else return;
    event.preventDefault();
  };

  const homeActive = pressed ? pressed === 'home' : view === 'home' || (view === 'dm' && held === null);
  const firstKey = rail[0] ? store.railNodeKey(rail[0]) : null;
  const activeKey = view === 'guild' && current ? `guild:${current}` : null;
  const rovingKey = focusKey ?? activeKey ?? firstKey;
  const events = { focusKey: rovingKey, onFocusKey: setFocusKey, onKeyDown: onTreeKey, onMenu: openMenu };
  const renderGuild = (guild: GuildSummary, place: TreePlace, hiddenInFolder: boolean, folderId: string | null) => (
    <GuildEntry
      key={guild.id}
      guild={guild}
      count={counts.get(guild.id)}
      voice={voices.get(guild.id)}
      muted={store.isActiveMute(mutes[guild.id])}
      active={pressed ? pressed === `guild:${guild.id}` : view === 'guild' && current === guild.id}
      hiddenInFolder={hiddenInFolder}
      folderId={folderId}
      place={place}
      onOpen={openGuild}
      {...events}
    />
  );

  return (
    <nav ref={root} className="server-rail" aria-label="Серверы" data-область="серверы">
      <div ref={scroller} className="rail-scroll">
        <button
          type="button"
          className="rail-item home"
          data-nav="place"
          aria-label="Личные сообщения"
          aria-current={homeActive ? 'page' : undefined}
          data-active={homeActive ? 'true' : view === 'dm' && held !== null ? 'section' : undefined}
          data-tip="Личные сообщения"
          data-tip-side="right"
          data-tip-variant="rail"
          onClick={() => activate(() => store.goHome(), 'home')}
        >
          <ChatsTeardrop size={26} weight="fill" />
        </button>
        <DmShortcuts held={currentDm && view === 'dm' ? held : null} onOpen={openDm} />
        <span className="rail-separator" aria-hidden="true" />
        <div role="tree" aria-label="Список серверов" className="rail-tree">
          {rail.map((node, index) => {
            const place = { level: 1, position: index + 1, size: rail.length };
            if (node.kind === 'guild') {
              const guild = byId.get(node.id);
              return guild ? renderGuild(guild, place, false, null) : null;
            }
            return (
              <FolderEntry
                key={`folder:${node.id}`}
                folder={node}
                guilds={byId}
                counts={counts}
                place={place}
                onToggle={toggleFolder}
                renderGuild={(guild, inner, hidden) => renderGuild(guild, inner, hidden, node.id)}
                {...events}
              />
            );
          })}
        </div>
        <button type="button" className="rail-item add" aria-label="Создать сервер" aria-keyshortcuts="Control+Shift+N" data-tip="Создать сервер" data-tip-side="right" data-tip-variant="rail" data-shortcut="new-server" data-предзагрузка="создание-сервера" onClick={() => setCreating(true)}>
          <Plus size={22} weight="bold" />
        </button>
        <button type="button" className="rail-item add" aria-label="Найти сервер" data-tip="Найти сервер" data-tip-side="right" data-tip-variant="rail" onClick={() => store.открытьКаталог(true)}>
          <Compass size={24} />
        </button>
      </div>
      <NewMessagesPill scroller={scroller} />
      <RailCard shown={card} />
      {menu ? <ContextMenu x={menu.x} y={menu.y} items={menu.items} ariaLabel={menu.label} header={menu.header} width={276} onClose={() => setMenu(null)} /> : null}
      {creating ? (
        <PanelGuard название="Создание сервера" приЗакрытии={() => setCreating(false)}>
          <CreateGuildModal onClose={() => setCreating(false)} />
        </PanelGuard>
      ) : null}
      {editor ? (
        <PanelGuard название="Папка серверов" приЗакрытии={() => setEditor(null)}>
          <GuildFolderEditor request={editor} rail={rail} guilds={orderBy(guilds, order)} current={() => mounted.current && user === (useSession.getState().user?.steamId64 ?? null)} onClose={() => setEditor(null)} />
        </PanelGuard>
      ) : null}
      {report ? (
        <PanelGuard название="Жалоба" приЗакрытии={() => setReport(null)}>
          <ReportModal target={report} onClose={() => setReport(null)} />
        </PanelGuard>
      ) : null}
    </nav>
  );
}
