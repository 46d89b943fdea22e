// The signed-in person's own popover over the user panel: their card in small with the custom status,
// the way to the full card and the editor, and the presence menu and the account switcher as flyouts.
// It acts only while the opening it was given and the person shown are the signed-in account.
import { CaretLeft, CaretRight, Check, Copy, PencilSimple, SignOut, UserSwitch } from '@phosphor-icons/react';
import { Fragment, useCallback, useEffect, useLayoutEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { Avatar } from '../../../kit/Avatar';
import { BadgeRow } from '../../../kit/Badges';
import { cssPictureUrl } from '../../../kit/cssPictureUrl';
import { nameStyleAttributes } from '../../../kit/cosmeticLook';
import { inPopoverLayer, pushLayer } from '../../../kit/layers';
import { effectiveStatus, PRESENCE_NAMES, presenceColour } from '../../../kit/presence';
import { ServerTagMark } from '../../../kit/ServerTagMark';
import type { ServerTag } from '../../../kit/serverTagCard';
import type { SessionUser } from '../../../services/session/meRecord';
import { useSession } from '../../../services/session/useSession';
import { isSubscriptionTenure, SUBSCRIPTION_TENURE_STEPS, коллекция } from '../../../shared/looks';
import { ownCustomStatus, званияИзПоля, type CustomStatus, type UserSettings } from '../../../shared/wire/people';
import * as store from '../../../store';
import { StatusBubble } from '../../../window/StatusBubble';
import { AccountCompactList } from '../../accounts';
import { linkPieces } from '../../chat';
import { currentGames } from '../card/activityModel';
import { FrameLayer } from '../card/FrameLayer';
import { profileDecor } from '../card/ProfileDecor';
import '../card/profileCard.css';
import { NowPlayingCard } from '../nowPlaying/NowPlayingCard';
import { openCustomStatus } from '../status/customStatusOpen';
import { PresenceMenu } from '../status/PresenceMenu';
import { isInvisible, manualStatusNow } from '../status/presenceChoice';
import { copyChoice, copyOwnHandle } from './ownCopy';
import { ownLook } from './ownLook';
import { EDGE, flyoutBeside, FLYOUT_WIDTH, miniTop } from './miniPlacement';
import './miniProfile.css';

/** The anchor's left edge, the bottom the popover grows up from, and the width it takes. */
export interface MiniAnchor {
  left: number;
  bottom: number;
  width: number;
}

export interface MiniOpening {
  isCurrent(): boolean;
}

export interface MiniProfileProps {
  user: SessionUser;
  anchor: MiniAnchor;
  onClose: () => void;
  opening: MiniOpening;
}

type Flyout = 'presence' | 'accounts';
const FLYOUT_TITLES: Record<Flyout, string> = { presence: 'Статус', accounts: 'Сменить учётную запись' };
const COPIED_MS = 1400;
const NO_SETTINGS: UserSettings = {};

const text = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

export function MiniProfile({ user, anchor, onClose, opening }: MiniProfileProps) {
  const signedIn = useSession((state) => state.user?.steamId64 ?? null);
  const owned = opening.isCurrent() && signedIn === user.steamId64;
  useEffect(() => {
    if (!owned) onClose();
  }, [owned, onClose]);
  return owned ? createPortal(<OwnPopover user={user} anchor={anchor} onClose={onClose} opening={opening} />, document.body) : null;
}

function useWindowWidth(): number {
  const [width, setWidth] = useState(() => innerWidth);
  useEffect(() => {
    const resized = () => setWidth(innerWidth);
    addEventListener('resize', resized);
    return () => removeEventListener('resize', resized);
  }, []);
  return width;
}

/** The popover's top, kept as its height changes. */
function usePlacedTop(box: HTMLElement | null, bottom: number): number {
  const [top, setTop] = useState(EDGE);
  useLayoutEffect(() => {
    if (!box) return;
    const place = () => setTop(miniTop(bottom, box.offsetHeight));
    place();
    if (typeof ResizeObserver === 'undefined') return;
    const watch = new ResizeObserver(place);
    watch.observe(box);
    return () => watch.disconnect();
  }, [box, bottom]);
  return top;
}

/** Escape closes the open flyout first, then the popover; a press outside or a navigation closes it. */
function useDismissal(root: HTMLElement | null, flyout: Flyout | null, closeFlyout: () => void, onClose: () => void): void {
  useEffect(() => {
    if (!root) return;
    const release = pushLayer(onClose);
    const outside = (event: PointerEvent) => {
      const target = event.target as Element;
      if (root.contains(target) || inPopoverLayer(target) || target.closest?.('.user-identity, .confirm-scrim')) return;
      onClose();
    };
    document.addEventListener('pointerdown', outside, true);
    return () => {
      release();
      document.removeEventListener('pointerdown', outside, true);
    };
  }, [root, onClose]);
  useEffect(() => (flyout ? pushLayer(closeFlyout, { приПереходе: 'оставить' }) : undefined), [flyout, closeFlyout]);
}

function OwnPopover({ user, anchor, onClose, opening }: MiniProfileProps) {
  const [root, setRoot] = useState<HTMLDivElement | null>(null);
  const [flyout, setFlyout] = useState<Flyout | null>(null);
  const [copied, setCopied] = useState(false);
  const [now] = useState(Date.now);
  const closeFlyout = useCallback(() => setFlyout(null), []);
  useDismissal(root, flyout, closeFlyout, onClose);
  const top = usePlacedTop(root, anchor.bottom);
  const beside = flyoutBeside(anchor.left, anchor.width, useWindowWidth());
  const wsUp = store.useApp((state) => state.wsUp);
  const activity = store.useApp((state) => state.activity[user.steamId64]) as Record<string, unknown> | undefined;
  const appTheme = String(user.settings?.theme ?? 'ash');
  const copyTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(copyTimer.current), []);

  const settings = (user.settings ?? NO_SETTINGS) as UserSettings & Record<string, unknown>;
  const look = ownLook(user, now);
  const invisible = isInvisible(settings, now);
  const presence = invisible ? 'offline' : effectiveStatus(wsUp, { manual: manualStatusNow(settings, now) });
  const presenceLabel = invisible ? 'Невидимый' : PRESENCE_NAMES[presence];
  const decor = profileDecor(look.profileBg, appTheme);
  const cardFrame = коллекция(look.profileFrame);
  const username = text(user.username);
  const copy = copyChoice(username, user.steamId64);
  const banner = text(settings.banner);
  const bannerColor = text(settings.bannerColor);
  const tenure = isSubscriptionTenure(user.subscriptionTenure) && user.subscriptionTenure.tier > 0 ? SUBSCRIPTION_TENURE_STEPS[user.subscriptionTenure.tier - 1].name : null;
  const guildTag = user.guildTag as ServerTag | null | undefined;
  const bio = text(settings.bio);
  const games = currentGames(activity, false);

  // Every action first checks that the popover still speaks for the signed-in account.
  const owns = () => opening.isCurrent() && useSession.getState().user?.steamId64 === user.steamId64;
  const act = (run: () => void) => () => (owns() ? run() : onClose());
  const leaveFor = (run: () => void) =>
    act(() => {
      onClose();
      run();
    });
  const openFull = leaveFor(() => store.openProfile({ steamId64: user.steamId64, name: user.name, avatar: user.avatar }));
  const copyHandle = () => {
    if (!owns()) return onClose();
    void copyOwnHandle(username, user.steamId64, owns).then((done) => {
      if (!done) return;
      setCopied(true);
      clearTimeout(copyTimer.current);
      copyTimer.current = setTimeout(() => setCopied(false), COPIED_MS);
    });
  };

  const flyoutBody = (which: Flyout): ReactNode => (which === 'presence' ? <PresenceMenu presence={presence} /> : <AccountCompactList onClose={onClose} />);
  const main = (
    <>
      {cardFrame ? <FrameLayer collection={cardFrame} /> : null}
      <header className="pc-head mp-head">
        <div className="pc-banner mp-banner" style={banner ? { backgroundImage: cssPictureUrl(banner) } : bannerColor ? { background: bannerColor } : undefined} />
        <button type="button" className="icon-button mp-sign-out" aria-label="Выйти" data-tip="Выйти" onClick={act(() => void useSession.getState().logout())}>
          <SignOut size={18} aria-hidden="true" />
        </button>
        <div className="pc-face">
          <button type="button" className="pc-face-open" aria-label="Открыть полный профиль" onClick={openFull}>
            <span className="mp-motion" data-avatar-motion={look.motion ?? undefined}>
              <Avatar name={user.name} seed={user.steamId64} src={user.avatar} size={80} presence={presence} рамка={look.avatarFrame} />
            </span>
          </button>
        </div>
        <div className="mp-status">
          <StatusBubble
            custom={ownCustomStatus((settings.customStatus ?? null) as CustomStatus | null, now)}
            onEdit={leaveFor(() => openCustomStatus())}
            onClear={act(() => void store.saveSettings({ customStatus: null }, { сразу: true }))}
          />
        </div>
        <div className="pc-names">
          <h2 className="pc-name" {...nameStyleAttributes(look.nameStyle)}>
            <button type="button" className="pc-name-open" onClick={openFull}>
              {user.name}
            </button>
          </h2>
          <div className="pc-titles">
            <BadgeRow keys={званияИзПоля(text(user.badge))} size={16} tenure={tenure} />
            {guildTag ? <ServerTagMark tag={guildTag} /> : null}
          </div>
          <div className="mp-handle-row">
            <p className="pc-handle">{[username, text(settings.pronouns)].filter((part) => part !== '').join(' • ')}</p>
            <button type="button" className="icon-button mp-copy" aria-label={copy?.what === 'Steam ID' ? 'Копировать Steam ID' : 'Копировать имя пользователя'} data-tip={copied ? 'Скопировано' : 'Копировать'} data-copied={copied ? '' : undefined} onClick={copyHandle}>
              {copied ? <Check size={16} aria-hidden="true" /> : <Copy size={16} aria-hidden="true" />}
            </button>
          </div>
        </div>
      </header>
      <div className="pc-body mp-body">
        {bio ? (
          <p className="pc-bio">
            {linkPieces(bio).map((piece, index) => (
              <Fragment key={index}>{piece}</Fragment>
            ))}
          </p>
        ) : null}
        {games.map((game) => (
          <NowPlayingCard key={game.appId} game={game} вид="сжатый" кНастройке={leaveFor(() => store.openSettings('games'))} />
        ))}
        <div className="mp-rows">
          <button type="button" className="mp-row" onClick={leaveFor(store.openProfileEditor)}>
            <PencilSimple size={18} aria-hidden="true" />
            <span className="mp-row-label">Редактировать профиль</span>
          </button>
          <button type="button" className="mp-row" aria-label={`Статус: ${presenceLabel}`} aria-haspopup="true" aria-expanded={flyout === 'presence'} onClick={() => setFlyout(flyout === 'presence' ? null : 'presence')}>
            <span className="mp-dot" style={{ background: presenceColour(presence) }} aria-hidden="true" />
            <span className="mp-row-label">{presenceLabel}</span>
            <CaretRight size={14} aria-hidden="true" />
          </button>
          <button type="button" className="mp-row" aria-haspopup="true" aria-expanded={flyout === 'accounts'} onClick={() => setFlyout(flyout === 'accounts' ? null : 'accounts')}>
            <UserSwitch size={18} aria-hidden="true" />
            <span className="mp-row-label">Сменить учётную запись</span>
            <CaretRight size={14} aria-hidden="true" />
          </button>
        </div>
      </div>
    </>
  );
  const replaced = flyout !== null && !beside;
  return (
    <div ref={setRoot} className="mp-root" role="dialog" aria-label="Мой профиль" data-popover-layer="true" style={{ left: anchor.left, top, width: anchor.width }}>
      <div className={`pc-card mp-card${replaced ? ' mp-replaced' : ''}`} style={decor.vars as CSSProperties} {...decor.attrs}>
        {replaced ? (
          <div className="mp-flyout-page">
            <div className="mp-flyout-head">
              <button type="button" className="icon-button" aria-label="Назад" onClick={closeFlyout}>
                <CaretLeft size={16} aria-hidden="true" />
              </button>
              <h3>{FLYOUT_TITLES[flyout]}</h3>
            </div>
            {flyoutBody(flyout)}
          </div>
        ) : (
          main
        )}
      </div>
      {flyout !== null && beside ? (
        <div className="mp-flyout" style={{ width: FLYOUT_WIDTH, left: anchor.width + EDGE }}>
          {flyoutBody(flyout)}
        </div>
      ) : null}
    </div>
  );
}
