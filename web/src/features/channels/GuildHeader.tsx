// The server's head above its channels: the title button with the server menu, the invite button,
// the settings gear with what waits there, and the raid alert while the server's raid protection holds.
import { CaretDown, GearSix, UserPlus, Warning, X } from '@phosphor-icons/react';
import { useRef, useState } from 'react';
import { BadgeRow } from '../../kit/Badges';
import type { Rect } from '../../kit/placement';
import { ContextMenu } from '../menus';
import { useNarrow } from '../../kit/narrow';
import { openInvite } from '../../window/guildWindows';
import { useGuildSettingsOpen } from '../../window/guildSettingsOpen';
import { usePendingJoinRequestsCount } from '../../window/pendingJoinRequests';
import { ownPermissions } from '../../shared/rank';
import { captureSessionOwner, useSession } from '../../services/session/useSession';
import { hasPerm } from '../../shared/permissionBits';
import { можноВНастройкиСервера, можноВРаздел } from '../../shared/settingsSections';
import type { GuildDetail } from '../../shared/wire/guilds';
import { guildBadgeKeys } from '../../shared/wire/people';
import * as store from '../../store';
import { guildHeaderMenu, HEADER_MENU_WIDTH } from './guildHeaderMenu';
import { RaidAlert } from './RaidAlert';
import { eventsButtonLabel, type RoomEvent } from './roomEvents';

const NO_EVENTS: readonly RoomEvent[] = [];

interface Props {
  guild: GuildDetail;
  manager: boolean;
  onCreateChannel: () => void;
  onCreateCategory: () => void;
}

function SettingsGear({ guild, mask }: { guild: GuildDetail; mask: number }) {
  const waiting = usePendingJoinRequestsCount(guild.id, можноВРаздел(mask, 'requests'));
  const frozen = store.useApp((state) => (можноВРаздел(mask, 'emoji') ? ((state.emoji[guild.id] ?? []) as { frozen?: unknown }[]).filter((emoji) => emoji.frozen === true).length : 0));
  const label = frozen > 0 ? `Настройки сервера — заморожено эмодзи: ${frozen}` : waiting > 0 ? `Настройки сервера — заявок на рассмотрении: ${waiting}` : 'Настройки сервера';
  return (
    <button type="button" className="icon-button guild-head-tool" aria-label={label} data-tip={label} data-waiting={frozen > 0 || waiting > 0 ? '' : undefined} onClick={() => useGuildSettingsOpen.setState({ guildId: guild.id, section: null })}>
      <GearSix size={18} aria-hidden="true" />
      {frozen > 0 ? <Warning size={10} weight="fill" className="guild-head-alarm" aria-hidden="true" /> : waiting > 0 ? <span className="guild-head-dot" aria-hidden="true" /> : null}
    </button>
  );
}

/** The menu's opening holds while the same user is signed in and this server is still the open one. */
function captureHeaderOpening(guildId: string): () => boolean {
  const owner = captureSessionOwner();
  return () => owner() && store.useApp.getState().guild?.id === guildId;
}

export function GuildHeader(props: Props) {
  const { guild, manager } = props;
  const user = useSession((state) => state.user);
  const narrow = useNarrow();
  const events = store.useGuildEvents((state) => state.сервера[guild.id]?.events ?? NO_EVENTS);
  const [open, setOpen] = useState<{ anchor: Rect; current: () => boolean } | null>(null);
  const title = useRef<HTMLButtonElement>(null);
  const hideMuted = (user?.settings as Record<string, unknown> | undefined)?.hideMutedChannels === true;
  const me = user?.steamId64 ?? '';
  const mask = ownPermissions(guild, me);
  const listedBadge = store.useApp((state) => state.guilds.find((item) => item.id === guild.id)?.badge ?? null);
  const badges = guildBadgeKeys(guild.badge ?? listedBadge);
  return (
    <>
      <header className="sidebar-head guild-head">
        <button
          ref={title}
          type="button"
          className="guild-title"
          aria-expanded={open !== null}
          aria-haspopup="menu"
          onClick={() => {
            if (open) return setOpen(null);
            const rect = title.current?.getBoundingClientRect();
            if (rect) setOpen({ anchor: { left: rect.left, top: rect.top, width: rect.width, height: rect.height }, current: captureHeaderOpening(guild.id) });
          }}
        >
          <h2>{guild.name}</h2>
          <BadgeRow keys={badges} size={14} />
          {open ? <X size={16} aria-hidden="true" /> : <CaretDown size={16} aria-hidden="true" />}
        </button>
        {hasPerm(mask, 'CREATE_INVITE') ? (
          <button type="button" className="icon-button guild-head-tool" aria-label="Пригласить на сервер" data-tip="Пригласить на сервер" onClick={() => openInvite(guild.id)}>
            <UserPlus size={18} aria-hidden="true" />
          </button>
        ) : null}
        {можноВНастройкиСервера(mask) ? <SettingsGear guild={guild} mask={mask} /> : null}
      </header>
      <RaidAlert guildId={guild.id} />
      {open ? (
        <ContextMenu
          x={open.anchor.left}
          y={open.anchor.top + open.anchor.height}
          якорь={open.anchor}
          width={HEADER_MENU_WIDTH}
          items={guildHeaderMenu({ guild, me, mask, manageChannels: manager, hideMuted, narrow, liveEventId: eventsButtonLabel(events).live?.id ?? null, current: open.current, onCreateChannel: props.onCreateChannel, onCreateCategory: props.onCreateCategory })}
          ariaLabel={guild.name}
          onClose={() => setOpen(null)}
        />
      ) : null}
    </>
  );
}

/** The head while no server is open: the product's name. */
export function NoGuildHeader() {
  return (
    <header className="sidebar-head guild-head">
      <div className="guild-title" data-static="">
        <h2>QUORIN</h2>
      </div>
    </header>
  );
}
