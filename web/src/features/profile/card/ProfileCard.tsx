// A person's card, opened by the store: a popover beside the name it was opened from, or a dialog
// with the tabs. It loads the profile by the shared readings, lays the server look over it and
// shows the person's roles on the open server, a private note and the actions on them.
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { pushLayer } from '../../../kit/layers';
import { Modal } from '../../../kit/Modal';
import { effectiveStatus, type PresenceActivity } from '../../../kit/presence';
import { useNarrow } from '../../../kit/narrow';
import { MiniProfileSkeleton } from '../../../kit/Skeletons';
import { ownCustomStatus, visibleCustomStatus, type CustomStatus } from '../../../shared/wire/people';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import { NoteField } from './NoteField';
import { ProfileActions } from './ProfileActions';
import { profileDecor } from './ProfileDecor';
import { shortDate } from './profileFacts';
import { ProfileHeader } from './ProfileHeader';
import { ProfileTabsArea } from './ProfileTabsArea';
import { RoleChips } from './RoleChips';
import { useProfileLoad } from './useProfileLoad';
import './profileCard.css';

type ViewState = ReturnType<typeof store.useApp.getState>;
type ProfilePerson = NonNullable<ViewState['profile']>;
type AnchorRect = NonNullable<ViewState['profileAnchor']>;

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
    const outside = (event: PointerEvent) => card.current && !card.current.contains(event.target as Node) && onClose();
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

function Card({ person, me, anchor, tab, guildId }: { person: ProfilePerson; me: string; anchor: AnchorRect | null; tab: string | null; guildId: string | null }) {
  const [retry, setRetry] = useState(0);
  const { profile, failure } = useProfileLoad(person.steamId64, guildId, retry);
  const id = person.steamId64;
  const own = id === me;
  const member = store.useApp((state) => (guildId ? state.guild?.members.find((entry) => entry.steamId64 === id) : undefined));
  const guildName = store.useApp((state) => (guildId ? (state.guild?.name ?? null) : null));
  const online = store.useApp((state) => state.presence[id] === true);
  const activity = store.useApp((state) => state.activity[id]) as (PresenceActivity & { custom?: CustomStatus | null }) | undefined;
  const friendNick = store.useApp((state) => state.friendNicknames[id] ?? null);
  const settings = useSession((state) => state.user?.settings ?? null);
  const appTheme = useSession((state) => String(state.user?.settings?.theme ?? 'ash'));
  const close = store.closeProfile;
  const narrow = useNarrow();

  const profileName = profile?.name || person.name;
  const name = member?.nickname?.trim() || friendNick?.trim() || profileName;
  const presence = own && settings?.invisible ? 'offline' : effectiveStatus(online || own, activity);
  const status = own ? ownCustomStatus((settings?.customStatus ?? null) as CustomStatus | null) : visibleCustomStatus(activity?.custom ?? null);
  const frame = profile?.guildFrame !== undefined ? profile.guildFrame : (profile?.frame ?? person.frame ?? null);
  const avatar = profile ? (profile.avatar ?? null) : (person.avatar ?? null);
  const decor = profileDecor(profile?.profileBg, appTheme);
  const mini = anchor !== null;

  const body = failure ? (
    <div className="pc-failure" role="alert">
      <p>Профиль не загрузился — это не пустой профиль. {failure}</p>
      <button type="button" className="button" onClick={() => setRetry((count) => count + 1)}>
        Повторить
      </button>
    </div>
  ) : !profile ? (
    <MiniProfileSkeleton />
  ) : (
    <>
      <ProfileHeader
        personId={id}
        profile={profile}
        name={name}
        profileName={profileName}
        avatar={avatar}
        frame={frame}
        presence={presence}
        status={status}
        size={mini ? 92 : narrow ? 104 : 136}
        onOpenFull={mini ? () => store.openProfile({ ...person, guildId }) : undefined}
      />
      <div className="pc-body">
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
        {own ? null : <NoteField personId={id} />}
        {mini ? null : <ProfileTabsArea key={tab ?? ''} profile={profile} own={own} offline={presence === 'offline'} tab={tab} />}
        <ProfileActions personId={id} own={own} profile={profile} />
      </div>
    </>
  );
  if (mini) {
    return (
      <MiniPopover anchor={anchor} onClose={close} style={decor.vars}>
        <div className="pc-inner" {...decor.attrs}>
          {body}
        </div>
      </MiniPopover>
    );
  }
  return (
    <Modal title={name} onClose={close} безШапки className="pc-modal" bodyClass="pc-modal-body">
      <div className="pc-card pc-full" style={decor.vars} {...decor.attrs}>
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
  if (!me || !person) return null;
  const guildId = person.guildId && person.guildId === openGuild ? person.guildId : null;
  return <Card key={`${me}|${person.steamId64}|${guildId ?? ''}|${anchor ? 'mini' : 'full'}|${seq}`} person={person} me={me} anchor={anchor} tab={tab} guildId={guildId} />;
}
