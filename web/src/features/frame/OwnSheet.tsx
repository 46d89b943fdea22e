// The phone's "you" sheet, opened from the own identity in the navigation: who the user is, their
// status, what waits for them, and the ways to their friends, subscription, devices and settings.
import type { ReactNode } from 'react';
import { Bell, CaretRight, Crown, DeviceMobile, GearSix, Lifebuoy, PencilSimple, ShieldCheck, SignOut, UsersThree, X } from '@phosphor-icons/react';
import { Avatar } from '../../kit/Avatar';
import { cssPictureUrl } from '../../kit/cssPictureUrl';
import { Modal } from '../../kit/Modal';
import type { PresenceStatus } from '../../kit/presence';
import { useSession } from '../../services/session/useSession';
import { ownCustomStatus, type CustomStatus } from '../../shared/wire/people';
import * as store from '../../store';
import { PresenceMenu } from '../profile';
import { StatusBubble } from '../../window/StatusBubble';
import './ownSheet.css';

const FACES = 5;

interface Props {
  /** The panel's status line: the game, the call, invisibility, the custom status or the presence. */
  statusText: string;
  /** What the others see of the user: the avatar's dot and the presence menu's current entry. */
  presence: PresenceStatus;
  onClose(): void;
  /** Called with the place chosen, so the drawer can close behind it. */
  onEnter(): void;
}

type Text = string | null | undefined;

const text = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

/** "<username> • <pronouns> · <status>", with what is missing left out. */
export function handleLine(username: Text, pronouns: Text, status: Text): string {
  const who = [username, pronouns].filter((part): part is string => !!part && part.trim() !== '').join(' • ');
  return [who, status ?? ''].filter((part) => part.trim() !== '').join(' · ');
}

export function OwnSheet({ statusText, presence, onClose, onEnter }: Props) {
  const user = useSession((state) => state.user);
  const logout = useSession((state) => state.logout);
  const incoming = store.useApp((state) => Math.max(state.incomingTotal, state.incoming.length));
  const friends = store.useApp((state) => state.friends);
  const supportUnread = store.useApp((state) => state.supportUnread);
  const waiting = store.useApp((state) => Object.values(state.adminAttention ?? {}).reduce((sum, count) => sum + count, 0));
  if (!user) return null;
  const settings = (user.settings ?? {}) as Record<string, unknown>;
  const username = text((user as { username?: unknown }).username);
  const custom = ownCustomStatus((settings.customStatus ?? null) as CustomStatus | null);
  const go = (run: () => void) => () => {
    onClose();
    onEnter();
    run();
  };
  const row = (icon: ReactNode, label: string, run: () => void, extra?: ReactNode) => (
    <button type="button" className="own-sheet-row" onClick={go(run)}>
      {icon}
      <span className="own-sheet-row-label">{label}</span>
      {extra}
      <CaretRight size={14} aria-hidden="true" />
    </button>
  );
  const steam = user.provider === 'steam';
  const bio = text(settings.bio);
  const banner = text(settings.banner);
  const bannerColor = text(settings.bannerColor);
  return (
    <Modal title="Ваш профиль" безШапки onClose={onClose} className="own-sheet">
      <div className="own-sheet-banner" style={{ background: banner ? `center / cover ${cssPictureUrl(banner)}` : bannerColor || undefined }} />
      <button type="button" className="icon-button own-sheet-close" aria-label={incoming > 0 ? `Закрыть, непрочитанного: ${incoming}` : 'Закрыть'} onClick={onClose}>
        <X size={18} />
        {incoming > 0 ? <span className="own-sheet-badge">{incoming}</span> : null}
      </button>
      <div className="own-sheet-face">
        <Avatar name={user.name} seed={user.steamId64} src={user.avatar} size={80} presence={presence} />
        {custom ? <StatusBubble custom={custom} /> : null}
      </div>
      <h2 className="own-sheet-name">{user.name}</h2>
      <p className="own-sheet-handle">{handleLine(username, text(settings.pronouns), statusText)}</p>
      <button type="button" className="button primary own-sheet-edit" onClick={go(store.openProfileEditor)}>
        <PencilSimple size={16} aria-hidden="true" /> Редактировать профиль
      </button>
      <div className="own-sheet-card own-sheet-presence">
        <PresenceMenu presence={presence} />
      </div>
      {bio ? (
        <section className="own-sheet-card" aria-label="О себе">
          <h3>О себе</h3>
          <p>{bio}</p>
        </section>
      ) : null}
      {steam ? (
        <a className="own-sheet-row own-sheet-card" href={`https://steamcommunity.com/profiles/${user.steamId64}`} target="_blank" rel="noopener noreferrer">
          <span className="own-sheet-row-label">Профиль в Steam</span>
          <CaretRight size={14} aria-hidden="true" />
        </a>
      ) : null}
      <div className="own-sheet-card">
        {row(
          <UsersThree size={18} aria-hidden="true" />,
          `Друзья · ${friends.length}`,
          store.goHome,
          <span className="own-sheet-faces" aria-hidden="true">
            {friends.slice(0, FACES).map((friend) => {
              const person = friend as { steamId64?: string; name?: string; avatar?: string | null };
              return <Avatar key={person.steamId64} name={person.name ?? ''} seed={person.steamId64 ?? ''} src={person.avatar ?? null} size={20} />;
            })}
          </span>,
        )}
        {row(<Crown size={18} aria-hidden="true" />, 'Подписка', () => store.openSettings('subscription'))}
        {row(<DeviceMobile size={18} aria-hidden="true" />, 'Устройства и сеансы', () => store.openSettings('devices'))}
        {row(<Lifebuoy size={18} aria-hidden="true" />, supportUnread > 0 ? `Поддержка · ${supportUnread} новых` : 'Поддержка', store.goSupport)}
        {user.isAdmin === true ? row(<ShieldCheck size={18} aria-hidden="true" />, waiting > 0 ? `Админка, ждут ответа: ${waiting}` : 'Админка', store.goAdmin) : null}
        {/* The phone keeps its way out, which the desktop has in the own card. */}
        {row(<SignOut size={18} aria-hidden="true" />, 'Выйти', () => void logout())}
      </div>
      <nav className="own-sheet-dock" aria-label="Быстрые переходы">
        <button type="button" onClick={go(store.goHome)}>
          <UsersThree size={20} aria-hidden="true" />
          Друзья
        </button>
        <button type="button" onClick={go(() => store.openSettings('subscription'))}>
          <Crown size={20} aria-hidden="true" />
          Подписка
        </button>
        <button type="button" onClick={go(() => store.openSettings('notif'))}>
          <Bell size={20} aria-hidden="true" />
          Уведомл.
        </button>
        <button type="button" onClick={go(() => store.openSettings())}>
          <GearSix size={20} aria-hidden="true" />
          Настройки
        </button>
      </nav>
    </Modal>
  );
}
