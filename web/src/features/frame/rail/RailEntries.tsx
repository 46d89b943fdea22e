// The rail's entries: a server with its marks, and a folder with its icon grid or badge and its list.
import { FolderSimple, Monitor, SpeakerHigh, VideoCamera } from '@phosphor-icons/react';
import { useEffect, useState, type KeyboardEvent, type MouseEvent, type ReactElement } from 'react';
import { initials, seededColour } from '../../../kit/avatarLook';
import type { GuildSummary } from '../../../shared/wire/guilds';
import { callPlaceText } from '../../../store/calls';
import type { RailFolder } from '../../../shared/wire/guildRail';
import { badgeText, folderCount, folderLabel, type GuildCount } from './railView';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

export interface GuildVoice {
  here: boolean;
  sharing: boolean;
  cam: boolean;
}

export interface TreePlace {
  level: number;
  position: number;
  size: number;
}

interface EntryEvents {
  focusKey: string | null;
  onFocusKey: (key: string) => void;
  onKeyDown: (event: KeyboardEvent<HTMLElement>, key: string) => void;
  onMenu: (key: string, x: number, y: number) => void;
}

interface GuildProps extends EntryEvents {
  guild: GuildSummary;
  count: GuildCount | undefined;
  voice: GuildVoice | undefined;
  muted: boolean;
  active: boolean;
  hiddenInFolder: boolean;
  folderId: string | null;
  place: TreePlace;
  onOpen: (id: string) => void;
}

function voicePhrase(voice: GuildVoice): string {
  const base = callPlaceText('guild', voice.here ? 'here' : 'there', 0).toLowerCase();
  return voice.sharing ? `${base}, показывают экран` : voice.cam ? `${base}, с камерой` : base;
}

export function GuildIcon({ guild, size }: { guild: Pick<GuildSummary, 'id' | 'name' | 'icon'>; size: number }) {
  return guild.icon ? (
    <img className="rail-icon" src={resolveApiUrlMaybe(guild.icon)} alt="" width={size} height={size} draggable={false} />
  ) : (
    <span className="rail-icon rail-initials" aria-hidden="true" style={{ background: seededColour(guild.id), width: size, height: size, fontSize: Math.max(7, Math.round(size / 3)) }}>
      {initials(guild.name)}
    </span>
  );
}

export function GuildEntry({ guild, count, voice, muted, active, hiddenInFolder, folderId, place, onOpen, focusKey, onFocusKey, onKeyDown, onMenu }: GuildProps) {
  const key = `guild:${guild.id}`;
  const unread = (count?.unread ?? 0) > 0 || (count?.mention ?? false);
  const words = [guild.name, guild.badge ? `значок ${guild.badge}` : null, guild.level && guild.level !== 'без буста' ? `${guild.level}, бустов: ${guild.boosts ?? 0}` : null, voice ? voicePhrase(voice) : null];
  const label = words.filter(Boolean).join(', ');
  const sub = [guild.badge, guild.level && guild.level !== 'без буста' ? guild.level : null].filter(Boolean).join(' · ');
  return (
    <div
      role="treeitem"
      className="rail-item rail-guild"
      aria-label={label}
      aria-level={place.level}
      aria-posinset={place.position}
      aria-setsize={place.size}
      aria-selected={active}
      aria-current={active ? 'page' : undefined}
      tabIndex={focusKey === key ? 0 : -1}
      data-rail-key={key}
      data-nav="place"
      data-sort-key={key}
      data-sort-folder={folderId ?? undefined}
      data-active={active ? 'true' : undefined}
      data-muted={muted ? 'true' : undefined}
      data-unread={unread && !hiddenInFolder ? 'true' : undefined}
      data-rail-card={voice ? key : undefined}
      data-voice-here={voice ? (voice.here ? 'here' : 'there') : undefined}
      data-sharing={voice?.sharing ? 'true' : undefined}
      data-cam={voice?.cam ? 'true' : undefined}
      data-tip={voice ? undefined : guild.name}
      data-tip-sub={sub || undefined}
      data-tip-side="right"
      data-tip-variant="rail"
      onFocus={() => onFocusKey(key)}
      onClick={() => onOpen(guild.id)}
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          onOpen(guild.id);
        } else onKeyDown(event, key);
      }}
      onContextMenu={(event: MouseEvent) => {
        event.preventDefault();
        onMenu(key, event.clientX, event.clientY);
      }}
    >
      <GuildIcon guild={guild} size={46} />
      {count?.mention ? (
        <span className="rail-badge" aria-hidden="true">
          @
        </span>
      ) : (count?.unread ?? 0) > 0 ? (
        <span className="rail-badge" aria-hidden="true">
          {badgeText(count!.unread)}
        </span>
      ) : null}
      {voice ? (
        <span className="rail-voice" data-voice-here={voice.here ? 'here' : 'there'} aria-hidden="true">
          {voice.sharing ? <Monitor size={11} weight="fill" /> : voice.cam ? <VideoCamera size={11} weight="fill" /> : <SpeakerHigh size={11} weight="fill" />}
        </span>
      ) : null}
    </div>
  );
}

interface FolderProps extends EntryEvents {
  folder: RailFolder;
  guilds: ReadonlyMap<string, GuildSummary>;
  counts: ReadonlyMap<string, GuildCount>;
  place: TreePlace;
  onToggle: (folderId: string) => void;
  renderGuild: (guild: GuildSummary, place: TreePlace, hiddenInFolder: boolean) => ReactElement;
}

const CLOSING_MS = 200;

export function FolderEntry({ folder, guilds, counts, place, onToggle, renderGuild, focusKey, onFocusKey, onKeyDown, onMenu }: FolderProps) {
  const key = `folder:${folder.id}`;
  const count = folderCount(folder, counts);
  const members = folder.guildIds.map((id) => guilds.get(id)).filter((guild): guild is GuildSummary => !!guild);
  // The list stays a moment after collapsing so that its closing can be seen.
  const [lingering, setLingering] = useState(false);
  const [wasCollapsed, setWasCollapsed] = useState(folder.collapsed);
  if (wasCollapsed !== folder.collapsed) {
    setWasCollapsed(folder.collapsed);
    setLingering(folder.collapsed);
  }
  useEffect(() => {
    if (!lingering) return;
    const timer = setTimeout(() => setLingering(false), CLOSING_MS);
    return () => clearTimeout(timer);
  }, [lingering]);
  return (
    <div className="rail-folder" data-rail-key={key} data-collapsed={folder.collapsed ? 'true' : 'false'} style={folder.color ? { ['--folder-colour' as string]: folder.color } : undefined}>
      <div
        role="treeitem"
        className="rail-item rail-folder-head"
        aria-label={folderLabel(folder, count)}
        aria-expanded={!folder.collapsed}
        aria-level={place.level}
        aria-posinset={place.position}
        aria-setsize={place.size}
        aria-selected={false}
        tabIndex={focusKey === key ? 0 : -1}
        data-sort-key={key}
        data-unread={folder.collapsed && (count.unread > 0 || count.mention) ? 'true' : undefined}
        data-tip={folder.name}
        data-tip-side="right"
        data-tip-variant="rail"
        onFocus={() => onFocusKey(key)}
        onClick={() => onToggle(folder.id)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' || event.key === ' ') {
            event.preventDefault();
            onToggle(folder.id);
          } else onKeyDown(event, key);
        }}
        onContextMenu={(event) => {
          event.preventDefault();
          onMenu(key, event.clientX, event.clientY);
        }}
      >
        {folder.collapsed ? (
          <span className="rail-folder-grid" aria-hidden="true">
            {members.slice(0, 4).map((guild) => (
              <GuildIcon key={guild.id} guild={guild} size={19} />
            ))}
          </span>
        ) : (
          <FolderSimple className="rail-folder-open" size={24} weight="fill" aria-hidden="true" />
        )}
        {folder.collapsed && (count.mention || count.unread > 0) ? (
          <span className="rail-badge" aria-hidden="true">
            {count.mention ? '@' : badgeText(count.unread)}
          </span>
        ) : null}
      </div>
      {lingering || !folder.collapsed ? (
        <div role="group" className="rail-folder-body" inert={folder.collapsed ? true : undefined} hidden={folder.collapsed}>
          {members.map((guild, index) => renderGuild(guild, { level: 2, position: index + 1, size: members.length }, folder.collapsed))}
        </div>
      ) : null}
    </div>
  );
}
