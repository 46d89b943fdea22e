// The server's head above its channels: the title button with the server menu, the invite button,
// the settings gear with what waits there, and the raid alert while the server's raid protection holds.
import { CaretDown, GearSix, UserPlus, Warning, X } from '@phosphor-icons/react';
import { useRef, useState } from 'react';
import { BusyButton } from '../../kit/BusyButton';
import { ConfirmDialog } from '../../kit/confirm';
import { ContextMenu } from '../../menus/ContextMenu';
import type { MenuItem } from '../../menus/menuItem';
import { openInvite } from '../../frame/guildWindows';
import { useGuildSettingsOpen } from '../../frame/guildSettingsOpen';
import { usePendingJoinRequestsCount } from '../../frame/pendingJoinRequests';
import { ownPermissions } from '../../members/rank';
import { useSession } from '../../session/useSession';
import { hasPerm } from '../../shared/permissionBits';
import { можноВНастройкиСервера, можноВРаздел } from '../../shared/settingsSections';
import type { GuildDetail } from '../../shared/wire/guilds';
import * as store from '../../store';

const MENU_GAP_PX = 6;

interface Props {
  guild: GuildDetail;
  manager: boolean;
  onCreateChannel: () => void;
  onCreateCategory: () => void;
}

function headerMenu(guild: GuildDetail, manager: boolean, own: boolean, hideMuted: boolean, props: Props): MenuItem[] {
  const items: MenuItem[] = [];
  if (manager) items.push({ label: 'Создать канал', onClick: props.onCreateChannel }, { label: 'Создать раздел', onClick: props.onCreateCategory });
  items.push({
    label: 'Скрыть заглушённые каналы',
    checked: hideMuted,
    sep: items.length > 0,
    onClick: async () => {
      const outcome = await store.saveSettings({ hideMutedChannels: !hideMuted });
      if (!outcome.ok && outcome.status !== 401) store.showToast({ вид: 'служебное', id: 'hide-muted', authorName: 'в меню сервера', preview: 'Не удалось сохранить — список остался прежним.', тон: 'отказ' });
    },
  });
  items.push(
    own
      ? {
          label: 'Удалить сервер',
          danger: true,
          sep: true,
          onClick: async () => {
            if (await ConfirmDialog({ title: `Удалить сервер «${guild.name}»?`, message: 'Сервер, все каналы и переписка будут удалены для всех. Это необратимо.', confirmLabel: 'Удалить сервер', danger: true })) await store.deleteGuild(guild.id);
          },
        }
      : {
          label: 'Покинуть сервер',
          danger: true,
          sep: true,
          onClick: async () => {
            if (await ConfirmDialog({ title: `Покинуть сервер «${guild.name}»?`, message: 'Вы больше не будете видеть его каналы, пока вас не пригласят снова.', confirmLabel: 'Покинуть', danger: true })) await store.leaveGuild(guild.id);
          },
        },
  );
  return items;
}

function RaidAlert({ guildId }: { guildId: string }) {
  const raid = store.useApp((state) => state.набеги[guildId]);
  const [busy, setBusy] = useState(false);
  const [shownAt] = useState(Date.now);
  if (!raid || raid.until <= shownAt) return null;
  const until = new Date(raid.until).toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit' });
  return (
    <div className="raid-alert" role="status">
      <strong>Защита от набега до {until}</strong>
      <p>
        {store.raidReason(raid.reason)}: {store.RAID_RULE}.
      </p>
      <BusyButton
        className="button small"
        busy={busy}
        data-tip="Если это свои — снимите: новые аккаунты сразу смогут войти, а датчик замолчит на полчаса."
        onClick={async () => {
          setBusy(true);
          await store.снятьНабег(guildId);
          setBusy(false);
        }}
      >
        {busy ? 'Снимаем…' : 'Снять защиту'}
      </BusyButton>
    </div>
  );
}

function SettingsGear({ guild, mask }: { guild: GuildDetail; mask: number }) {
  const waiting = usePendingJoinRequestsCount(guild.id, можноВРаздел(mask, 'requests'));
  const frozen = store.useApp((state) => (можноВРаздел(mask, 'emoji') ? ((state.emoji[guild.id] ?? []) as { frozen?: unknown }[]).filter((emoji) => emoji.frozen === true).length : 0));
  const label = frozen > 0 ? `Настройки сервера — заморожено эмодзи: ${frozen}` : waiting > 0 ? `Настройки сервера — заявок на рассмотрении: ${waiting}` : 'Настройки сервера';
  return (
    <button type="button" className="icon-button guild-head-tool" aria-label={label} data-tip={label} onClick={() => useGuildSettingsOpen.setState({ guildId: guild.id, section: null })}>
      <GearSix size={18} aria-hidden="true" />
      {frozen > 0 ? <Warning size={10} weight="fill" className="guild-head-alarm" aria-hidden="true" /> : waiting > 0 ? <span className="guild-head-dot" aria-hidden="true" /> : null}
    </button>
  );
}

export function GuildHeader(props: Props) {
  const { guild, manager } = props;
  const user = useSession((state) => state.user);
  const [open, setOpen] = useState<{ x: number; y: number; width: number } | null>(null);
  const title = useRef<HTMLButtonElement>(null);
  const hideMuted = (user?.settings as Record<string, unknown> | undefined)?.hideMutedChannels === true;
  const mask = ownPermissions(guild, user?.steamId64 ?? '');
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
            if (rect) setOpen({ x: rect.left, y: rect.bottom + MENU_GAP_PX, width: Math.max(220, rect.width) });
          }}
        >
          <h2>{guild.name}</h2>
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
      {open ? <ContextMenu x={open.x} y={open.y} width={open.width} items={headerMenu(guild, manager, user?.steamId64 === guild.ownerId, hideMuted, props)} ariaLabel={guild.name} onClose={() => setOpen(null)} /> : null}
    </>
  );
}
