// A person's card, opened by the store: a popover beside the name it was opened from, or a dialog
// with the tabs. It loads the profile by the shared readings, lays the server look over it and
// shows the person's roles on the open server, a private note and the actions on them.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { lookSettings } from '../../../kit/appearance';
import { inPopoverLayer, pushLayer } from '../../../kit/layers';
import { Modal } from '../../../kit/Modal';
import { effectiveStatus, type PresenceActivity } from '../../../kit/presence';
import { useNarrow } from '../../../kit/narrow';
import { MiniProfileSkeleton } from '../../../kit/Skeletons';
import { коллекция } from '../../../shared/looks';
import { ownCustomStatus, visibleCustomStatus, type CustomStatus } from '../../../shared/wire/people';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import { CardDialogs } from './cardDialogs';
import { forgetObsoleteHeight, rememberHeight, skeletonHeight } from './cardHeights';
import { EffectLayer } from './EffectLayer';
import { FrameLayer } from './FrameLayer';
import type { MoreMenuInput } from './moreMenu';
import { MutualLine } from './MutualLine';
import { NoteButton } from './NoteButton';
import { NoteField } from './NoteField';
import { PersonStanding, type Standing } from './PersonStanding';
import { ProfileActions } from './ProfileActions';
import { ProfileActivity } from './ProfileActivity';
import { QuickMessage } from './QuickMessage';
import { profileDecor } from './ProfileDecor';
import { shortDate } from './profileFacts';
import { ProfileHeader } from './ProfileHeader';
import { ProfileTabsArea } from './ProfileTabsArea';
import { RoleChips } from './RoleChips';
import { useProfileLoad } from './useProfileLoad';
import { useReveal } from './useReveal';
import './profileCard.css';

type ViewState = ReturnType<typeof store.useApp.getState>;
type ProfilePerson = NonNullable<ViewState['profile']>;
type AnchorRect = NonNullable<ViewState['profileAnchor']>;

// The card's code loads at start (and with the first opening at the latest).
forgetObsoleteHeight();

const MINI_WIDTH = 300;
const EDGE = 8;

function MiniPopover({ anchor, onClose, children, style }: { anchor: AnchorRect; onClose: () => void; children: ReactNode; style: Record<string, string> }) {
  const card = useRef<HTMLDivElement>(null);
  const [top, setTop] = useState(anchor.y);
  const left = anchor.x + anchor.w + EDGE + MINI_WIDTH <= innerWidth ? anchor.x + anchor.w + EDGE : Math.max(EDGE, anchor.x - MINI_WIDTH - EDGE);
  // The card grows as its parts load; it stays within the window by its height as it is now.
  useLayoutEffect(() => {
    const element = card.current;
    if (!element) return;
    const place = () => setTop(Math.max(EDGE, Math.min(anchor.y, innerHeight - element.offsetHeight - EDGE)));
    place();
    const watch = new ResizeObserver(place);
    watch.observe(element);
    return () => watch.disconnect();
  }, [anchor.y]);
  useEffect(() => {
    const opener = document.activeElement as HTMLElement | null;
    const release = pushLayer(onClose);
    // Menus, pickers and confirmations the card opened sit outside it but belong to it.
    const outside = (event: PointerEvent) => {
      const target = event.target as Element;
      if (card.current && !card.current.contains(target) && !inPopoverLayer(target) && !target.closest?.('.emoji-picker, .confirm-scrim')) onClose();
    };
    document.addEventListener('pointerdown', outside, true);
    card.current?.focus();
    return () => {
      release();
      document.removeEventListener('pointerdown', outside, true);
      opener?.focus?.();
    };
  }, [onClose]);
  return createPortal(
    <div ref={card} className="pc-card pc-mini" role="dialog" aria-label="Профиль" tabIndex={-1} style={{ ...style, top, left, width: MINI_WIDTH }} data-popover-layer="true">
      {children}
    </div>,
    document.body,
  );
}

type Form = 'сжатая' | 'полная' | 'панель';
const NO_DECOR = { vars: {}, attrs: {} };

/** False once the card is gone, so late results leave the screen alone. */
function useAlive(): () => boolean {
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => void (alive.current = false);
  }, []);
  return useCallback(() => alive.current, []);
}

/** Keeps the popover body's height for the person's next skeleton. */
function useKeptHeight(personId: string, body: HTMLElement | null, on: boolean): void {
  useEffect(() => {
    if (!on || !body) return;
    let height = body.offsetHeight;
    const watch = new ResizeObserver(() => void (height = body.offsetHeight));
    watch.observe(body);
    return () => {
      watch.disconnect();
      rememberHeight(personId, height);
    };
  }, [personId, body, on]);
}

function Card({ person, me, anchor, tab, guildId, form }: { person: ProfilePerson; me: string; anchor: AnchorRect | null; tab: string | null; guildId: string | null; form: Form }) {
  const [retry, setRetry] = useState(0);
  const { profile, failure, fromCache } = useProfileLoad(person.steamId64, guildId, retry);
  const id = person.steamId64;
  const own = id === me;
  const alive = useAlive();
  const [cardElement, setCardElement] = useState<HTMLElement | null>(null);
  const [bodyElement, setBodyElement] = useState<HTMLElement | null>(null);
  const [shownOnce, setShownOnce] = useState(false);
  const member = store.useApp((state) => (guildId ? state.guild?.members.find((entry) => entry.steamId64 === id) : undefined));
  const guildName = store.useApp((state) => (guildId ? (state.guild?.name ?? null) : null));
  const online = store.useApp((state) => state.presence[id] === true);
  const activity = store.useApp((state) => state.activity[id]) as (PresenceActivity & { custom?: CustomStatus | null }) | undefined;
  const friendNick = store.useApp((state) => state.friendNicknames[id] ?? null);
  const blocked = store.useApp((state) => state.blocked.some((entry) => entry.steamId64 === id));
  const ignored = store.useApp((state) => state.ignored.some((entry) => entry.steamId64 === id));
  const settings = useSession((state) => state.user?.settings ?? null);
  const appTheme = useSession((state) => String(state.user?.settings?.theme ?? 'ash'));
  const close = store.closeProfile;
  const narrow = useNarrow();
  const mini = form === 'сжатая';
  useKeptHeight(id, bodyElement, mini && profile !== null);

  const profileName = profile?.name || person.name;
  const name = member?.nickname?.trim() || friendNick?.trim() || profileName;
  const presence = own && settings?.invisible ? 'offline' : effectiveStatus(online || own, activity);
  const status = own ? ownCustomStatus((settings?.customStatus ?? null) as CustomStatus | null) : visibleCustomStatus(activity?.custom ?? null);
  const frame = profile?.guildFrame !== undefined ? profile.guildFrame : (profile?.frame ?? person.frame ?? null);
  const avatar = profile ? (profile.avatar ?? null) : (person.avatar ?? null);
  const look = lookSettings(settings ?? {});
  // Another person's background and effect follow the viewer's own choice to see them.
  const showLook = own || look.perksOthers;
  const revealed = useReveal(profile ? [avatar, profile.banner].filter((src): src is string => !!src) : null, form === 'полная' || fromCache);
  const decor = revealed ? profileDecor(showLook ? profile?.profileBg : null, appTheme) : NO_DECOR;
  const effect = revealed && showLook && look.perksProfileFx ? коллекция(profile?.profileEffect) : null;
  const cardFrame = revealed && showLook ? коллекция(profile?.profileFrame) : null;
  const standing: Standing = blocked ? 'блок' : ignored && !shownOnce ? 'игнор' : null;
  const canDm = profile?.canDm !== false && store.mayWriteTo(id) && !blocked;
  const more: MoreMenuInput = {
    person: { steamId64: id, name, avatar },
    me,
    mini,
    guildId,
    provider: profile?.provider ?? 'steam',
    limited: profile?.limited === true,
    sharedGuilds: profile?.guildIds ?? store.useSharedGuilds.getState().lists[id],
    opening: { current: alive },
  };
  const skeleton = skeletonHeight(id);
  const message = () => void store.openDm(id).then(() => store.closeProfile());

  const body = failure ? (
    <div className="pc-failure" role="alert">
      <p>Профиль не загрузился — это не пустой профиль. {failure}</p>
      <button type="button" className="button" onClick={() => setRetry((count) => count + 1)}>
        Повторить
      </button>
    </div>
  ) : !profile ? (
    <>
      <MiniProfileSkeleton />
      {skeleton !== null ? <div className="pc-body-skeleton" style={{ height: skeleton }} aria-hidden="true" /> : null}
    </>
  ) : (
    <>
      {cardFrame ? <FrameLayer collection={cardFrame} /> : null}
      {effect ? <EffectLayer collection={effect} card={cardElement} /> : null}
      <ProfileHeader
        personId={id}
        profile={profile}
        name={name}
        profileName={profileName}
        avatar={avatar}
        frame={frame}
        presence={presence}
        status={status}
        size={mini ? 92 : form === 'панель' ? 76 : narrow ? 104 : 136}
        onOpenFull={form === 'полная' ? undefined : () => store.openProfile({ ...person, guildId })}
      />
      <div className="pc-body" ref={setBodyElement}>
        {standing ? (
          <PersonStanding personId={id} standing={standing} onShow={() => setShownOnce(true)} />
        ) : (
          <>
            {form !== 'полная' && !own ? <MutualLine person={{ ...person, guildId }} profile={profile} /> : null}
            {own && !profile.bio && !profile.banner && !profile.pronouns ? <p className="pc-muted">Пока пусто. Пара слов о себе, местоимения и баннер — «Изменить профиль».</p> : null}
            {profile.bio ? <p className="pc-bio">{profile.bio}</p> : null}
            {profile.createdAt || profile.joinedGuildAt ? (
              <section className="pc-section">
                <h4 className="pc-label">В числе участников с</h4>
                <p className="pc-dates">
                  {shortDate(profile.createdAt) ? <span data-tip="В QUORIN с этого дня">{shortDate(profile.createdAt)}</span> : null}
                  {guildName && shortDate(profile.joinedGuildAt) ? <span data-tip={`На сервере «${guildName}» с этого дня`}>{shortDate(profile.joinedGuildAt)}</span> : null}
                </p>
              </section>
            ) : null}
            {profile.friendsSince && shortDate(profile.friendsSince) ? (
              <section className="pc-section">
                <h4 className="pc-label">Друзья с</h4>
                <p className="pc-dates">{shortDate(profile.friendsSince)}</p>
              </section>
            ) : null}
            {guildId ? <RoleChips personId={id} me={me} /> : null}
            {own || mini ? null : <NoteField personId={id} />}
            {form === 'полная' ? (
              <ProfileTabsArea key={tab ?? ''} personId={id} profile={profile} own={own} offline={presence === 'offline'} tab={tab} onMessage={own || !canDm ? undefined : message} />
            ) : (
              <ProfileActivity personId={id} profile={profile} own={own} offline={presence === 'offline'} mini={mini} />
            )}
          </>
        )}
        {standing === 'игнор' ? null : (
          <div className="pc-action-row">
            <ProfileActions more={more} canDm={canDm} />
            {mini && !own ? <NoteButton personId={id} /> : null}
          </div>
        )}
        {mini && !own && canDm && standing === null ? <QuickMessage personId={id} name={name} alive={alive} /> : null}
      </div>
    </>
  );
  if (form === 'панель') {
    return (
      <aside ref={setCardElement} className="pc-card pc-panel" aria-label="Профиль" style={decor.vars} {...decor.attrs}>
        {body}
      </aside>
    );
  }
  if (anchor && mini) {
    return (
      <MiniPopover anchor={anchor} onClose={close} style={decor.vars}>
        <div ref={setCardElement} className="pc-inner" {...decor.attrs}>
          {body}
        </div>
      </MiniPopover>
    );
  }
  return (
    <Modal title={name} onClose={close} безШапки className="pc-modal" bodyClass="pc-modal-body">
      <div ref={setCardElement} className="pc-card pc-full" style={decor.vars} {...decor.attrs}>
        {body}
      </div>
    </Modal>
  );
}

export function ProfileCard() {
  const me = useSession((state) => state.user?.steamId64 ?? null);
  const person = store.useApp((state) => state.profile);
  const anchor = store.useApp((state) => state.profileAnchor);
  const tab = store.useApp((state) => state.profileTab);
  const seq = store.useApp((state) => state.profileTabSeq);
  const openGuild = store.useApp((state) => state.guild?.id ?? null);
  const guildId = person?.guildId && person.guildId === openGuild ? person.guildId : null;
  const form: Form = anchor ? 'сжатая' : 'полная';
  return (
    <>
      {me && person ? <Card key={`${me}|${person.steamId64}|${guildId ?? ''}|${form}|${seq}`} person={person} me={me} anchor={anchor} tab={tab} guildId={guildId} form={form} /> : null}
      <CardDialogs />
    </>
  );
}

/** The card as the side column beside a direct conversation with `person`. */
export function ProfilePanel({ person }: { person: ProfilePerson }) {
  const me = useSession((state) => state.user?.steamId64 ?? null);
  if (!me) return null;
  return <Card key={`${me}|${person.steamId64}`} person={person} me={me} anchor={null} tab={null} guildId={null} form="панель" />;
}
