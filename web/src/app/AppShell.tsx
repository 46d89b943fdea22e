// The signed-in application frame: rail, sidebar with the dock, main column, members pane, and on
// narrow screens a top bar with two drawers. It renders the stores and loads every screen by name.
import { Info, List, UserCircle, UsersThree } from '@phosphor-icons/react';
import { useEffect, useRef, useState, type RefObject } from 'react';
import { closeServerCard, closeTagChooser, tagChooserFor, useServerTagCard } from '../kit/serverTagCard';
import { AdminView, CameraConfirmDialog, ChannelList, ChatView, CreateThreadPanel, DesktopCallOverlay, MobileCallDock, VoiceLobby, GuildProfileDialog, GuildSettingsModal, GuildTagChooser, HomeList, HomeView, ScreenShareStage, ScreenSourcePicker, SettingsModal, SupportView, TextMenuHost, ThreadDialogs, ThreadPanel } from './chunkTable';
import { closeGuildSettings, useGuildSettingsOpen } from '../window/guildSettingsOpen';
import { ColumnResizer } from '../features/frame/ColumnResizer';
import { MembersList } from '../features/members/MembersList';
import { GroupMembersList } from '../features/members/GroupMembersList';
import { useGroupMembersColumn } from '../window/groupMembersColumn';
import { useProfileColumn } from '../window/profileColumn';
import { ProfilePanel } from '../features/frame/chunks';
import { useMembersColumn } from '../window/membersColumn';
import { useNarrow } from '../kit/narrow';
import { PanelGuard } from '../kit/PanelGuard';
import { MediaPanel } from '../features/chat/media/MediaPanel';
import { MediaStage } from '../features/chat/media/MediaStage';
import { VorlaDockHost } from '../features/vorlaPlayer/VorlaDockHost';
import { ServerRail } from '../features/frame/ServerRail';
import { AgeGate } from '../features/channels/AgeGate';
import { FirstStepsPanel } from '../features/channels/FirstStepsPanel';
import { useFirstSteps } from '../features/channels/useFirstSteps';
import { clampSidebar, initialSidebar, storeSidebar } from '../features/frame/sidebarWidth';
import { startFrame } from '../features/frame/startDuties';
import * as sounds from '../features/sounds';
import * as soundboard from '../features/soundboard';
import { startHostSync } from '../services/bridge/hostCallSync';
import { isPhoneHost } from '../services/bridge/phoneHost';
import { watchBackground } from '../kit/pageBackground';
import { useDrawers } from '../features/frame/useDrawers';
import { UserPanel } from '../features/frame/UserPanel';
import { IncomingCallCard, MicBlockedNotice, OutgoingRing, VoiceBar, VoiceInviteBanner } from '../features/call';
import { takeRememberedProfile } from '../services/session/profileMemory';
import { useSession } from '../services/session/useSession';
import * as store from '../store';
import * as voice from '../store/voice';
import { ServerSkeleton } from '../kit/Skeletons';
import { ConfirmHost } from '../kit/confirm';
import { Toaster } from '../kit/Toaster';
import { TitleBar } from '../features/frame/TitleBar';
import { ConnectionIsland } from '../window/ConnectionIsland';
import { NoticesStack } from '../features/frame/NoticesStack';
import { AccountWindowHost } from '../features/accounts/AccountSwitcher';
import { DmCallButton } from '../features/home/DmCallButton';
import { TooltipHost } from '../kit/TooltipHost';
import { BadgeTipHost } from '../kit/Badges';
import { useTextMenuInterception, useTextMenuLoaded } from '../features/menus/textMenuInterception';
import { isDesktopShell } from '../services/bridge/nativeBridge';
import { SwitcherHost } from '../features/frame/switcher/SwitcherHost';
import { ChannelSettingsHost } from '../features/frame/ChannelSettingsHost';
import { ProfileCardHost } from '../features/frame/ProfileCardHost';
import { ProfileEditorHost } from '../features/profile';
import { CustomStatusHost } from '../features/frame/CustomStatusHost';
import { openChannelSettings } from '../window/channelSettingsOpen';
import { useCallOverlayExpanded } from '../window/callOverlayExpanded';
import { useLobbyFollowsCall } from '../window/lobbyFollowsCall';
import { managesChannels } from '../shared/entryRules';
import { GuildWindowsHost } from '../features/frame/GuildWindowsHost';
import { ConversationDialogs } from './ConversationDialogs';
import { GuildOnline } from '../features/members/GuildOnline';
import { ShortcutsHost } from '../features/frame/shortcuts/ShortcutsHost';
import { SpokenAnnouncements } from '../features/frame/SpokenAnnouncements';
import './frame.css';

// On macOS the system draws the shell's title bar.
const macShell = (): boolean => isDesktopShell() && /Mac/.test(navigator.platform);

const openGroup = (state: store.AppState) => (state.view === 'dm' ? (state.dms.find((dm) => dm.id === state.currentDmId && dm.type === 'group') ?? null) : null);
const openDirect = (state: store.AppState) => (state.view === 'dm' ? (state.dms.find((dm) => dm.id === state.currentDmId && dm.type === 'dm') ?? null) : null);

/** The members pane: the open server's members, the open group conversation's, or the card of the person in a direct one. */
export function MembersPane() {
  const guild = store.useApp((state) => (state.view === 'guild' ? state.guild : null));
  const group = store.useApp(openGroup);
  const me = useSession((state) => state.user?.steamId64);
  const partner = store.useApp((state) => openDirect(state)?.members.find((member) => member.steamId64 !== me) ?? null);
  if (partner) {
    return (
      <aside className="members-pane" aria-label="Профиль пользователя" data-область="участники">
        <PanelGuard key={partner.steamId64} название="Профиль" тесно>
          <ProfilePanel person={{ steamId64: partner.steamId64, name: partner.nickname ?? partner.name, avatar: partner.avatar ?? null }} />
        </PanelGuard>
      </aside>
    );
  }
  return (
    <aside className="members-pane" aria-label="Участники" data-область="участники">
      {group ? (
        <PanelGuard название="Список участников" тесно>
          <GroupMembersList group={group} />
        </PanelGuard>
      ) : guild ? (
        <MembersList />
      ) : null}
    </aside>
  );
}

function MainColumn() {
  const view = store.useApp((state) => state.view);
  const channelId = store.useApp((state) => state.currentChannelId);
  const dmId = store.useApp((state) => state.currentDmId);
  const loading = store.useApp((state) => state.guildLoading);
  const gatedName = store.useApp((state) => (state.view === 'guild' && state.currentChannelId && store.закрытВозрастом(state, state.currentChannelId) ? (state.guild?.channels.find((channel) => channel.id === state.currentChannelId)?.name ?? '') : null));
  const firstSteps = useFirstSteps();
  const lobby = store.useApp(store.прихожаяОткрытогоСервера);
  const guildId = store.useApp((state) => state.currentGuildId);
  const userId = useSession((state) => state.user?.steamId64);
  const manages = store.useApp((state) => (state.guild ? managesChannels(state.guild, userId) : false));
  const narrow = useNarrow();
  // The lobby gives way to the call itself once the user is in that very channel (on a phone, once connected).
  const callHere = voice.useVoice((state) => state.channelId !== null && state.channelId === lobby?.channelId && (!narrow || state.connected));
  if (view === 'guild' && loading !== null) return <ServerSkeleton />;
  if (view === 'guild' && guildId && lobby && !callHere) {
    return (
      <PanelGuard key={`lobby:${lobby.channelId}`} название="Голосовой канал" ждём="Открываем голосовой канал…">
        <VoiceLobby guildId={guildId} channelId={lobby.channelId} причина={lobby.причина} canManage={manages} onНастроитьКанал={(channelId) => openChannelSettings(channelId)} />
      </PanelGuard>
    );
  }
  if (view === 'guild' && channelId && gatedName !== null) return <AgeGate channelId={channelId} name={gatedName} />;
  if (firstSteps) return <FirstStepsPanel {...firstSteps} />;
  if (view === 'admin') {
    return (
      <PanelGuard key="admin" название="Консоль оператора" ждём="Открываем админку…">
        <AdminView />
      </PanelGuard>
    );
  }
  if (view === 'support') {
    return (
      <PanelGuard key="support" название="Поддержка" ждём="Открываем поддержку…">
        <SupportView />
      </PanelGuard>
    );
  }
  if (view === 'guild' || view === 'dm') {
    return (
      <PanelGuard key={`${view}:${view === 'dm' ? dmId : channelId}`} название="лента сообщений" ждём="Загружаем сообщения…">
        <ChatView headerCall={view === 'dm' ? <DmCallButton /> : undefined} />
      </PanelGuard>
    );
  }
  return (
    <PanelGuard key={view} название="главная" ждём="Открываем друзей…">
      <HomeView />
    </PanelGuard>
  );
}

function Sidebar({ width, narrow }: { width: number | null; narrow: boolean }) {
  const view = store.useApp((state) => state.view);
  const guildShown = view === 'guild';
  return (
    <aside className="sidebar" style={width === null ? undefined : { width }} data-область="каналы">
      <PanelGuard key={guildShown ? 'guild' : 'home'} название="список каналов" тесно ждём="Загружаем каналы…">
        {guildShown ? <ChannelList /> : <HomeList />}
      </PanelGuard>
      {narrow ? null : <MediaPanel variant="panel" />}
      <PanelGuard название="Полоса звонка" тесно ждём={null}>
        <VoiceBar onOpenCall={() => store.openCallOverlay()} />
      </PanelGuard>
      <UserPanel />
    </aside>
  );
}

function useSidebarWidth(): [number, (width: number) => void, (width: number) => void] {
  const [width, setWidth] = useState(() => initialSidebar(window.innerWidth));
  useEffect(() => {
    const onResize = () => setWidth((current) => clampSidebar(current, window.innerWidth));
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return [width, setWidth, storeSidebar];
}

function NarrowBar({ onMenu, onMembers, membersAvailable, profile }: { onMenu: () => void; onMembers: () => void; membersAvailable: boolean; profile: boolean }) {
  const title = store.useApp((state) => {
    if (state.view === 'guild') return state.guild?.channels.find((channel) => channel.id === state.currentChannelId)?.name ?? state.guild?.name ?? '';
    if (state.view === 'dm') return 'Личные сообщения';
    if (state.view === 'admin') return 'Админка';
    if (state.view === 'support') return 'Поддержка';
    return 'Друзья';
  });
  const chatOpen = store.useApp((state) => state.view === 'guild' || (state.view === 'dm' && state.currentDmId !== null));
  const view = store.useApp((state) => state.view);
  return (
    <header className="narrow-bar">
      <button type="button" className="icon-button" aria-label="Меню" onClick={onMenu}>
        <List size={22} />
      </button>
      <div className="narrow-bar-title">
        <h1>{title}</h1>
        {view === 'guild' ? <GuildOnline /> : null}
      </div>
      <ConnectionIsland />
      {view === 'dm' ? <DmCallButton /> : null}
      {chatOpen ? (
        <button type="button" className="icon-button" aria-label="О чате" onClick={() => window.dispatchEvent(new CustomEvent('quoval:chat-details'))}>
          <Info size={22} />
        </button>
      ) : null}
      {membersAvailable ? (
        <button type="button" className="icon-button" aria-label={profile ? 'Профиль пользователя' : 'Участники'} data-shortcut="members" onClick={onMembers}>
          {profile ? <UserCircle size={22} /> : <UsersThree size={22} />}
        </button>
      ) : (
        <span className="narrow-bar-gap" />
      )}
    </header>
  );
}

/** In the phone application, tells the host of the account and the call whenever either changes. */
function followHostCall(): () => void {
  if (!isPhoneHost()) return () => undefined;
  return startHostSync(() => {
    const state = voice.useVoice.getState();
    return { inCall: state.connected || state.connecting, place: state.channelName };
  }, (listener) => voice.useVoice.subscribe(listener));
}

function useFrameStart(): void {
  useEffect(() => {
    const stop = startFrame();
    const stopBackground = watchBackground();
    const stopSounds = sounds.startSounds();
    const stopSoundboard = soundboard.startSoundboard();
    const stopHostCall = followHostCall();
    // A profile link opened before signing in opens once, now that there is someone to show it to.
    const profile = takeRememberedProfile();
    if (profile !== null) store.openProfile({ steamId64: profile, name: '' });
    // The development handle (local pages only) also reaches the stores.
    const handle = (window as { __quoval?: Record<string, unknown> }).__quoval;
    if (handle) Object.assign(handle, { store, voice, sounds, soundboard });
    return () => {
      stopSoundboard();
      stopHostCall();
      stopSounds();
      stopBackground();
      stop();
    };
  }, []);
}

function ServerCard() {
  const opening = useServerTagCard((state) => state.opening);
  if (!opening) return null;
  return (
    <PanelGuard название="Профиль сервера" тесно>
      <GuildProfileDialog guildId={opening.guildId} tag={opening.tag} anchor={opening.anchor} onClose={closeServerCard} />
    </PanelGuard>
  );
}

function TagChooser() {
  const account = useSession((state) => state.user?.steamId64);
  const chooser = tagChooserFor(useServerTagCard((state) => state.tagChooser), account);
  if (!chooser) return null;
  return (
    <PanelGuard key={chooser.serial} название="Тег сервера" ждём="Открываем теги…" приЗакрытии={closeTagChooser}>
      <GuildTagChooser target={chooser} onClose={closeTagChooser} />
    </PanelGuard>
  );
}

function GuildSettings() {
  const { guildId, section } = useGuildSettingsOpen();
  if (guildId === null) return null;
  return (
    <PanelGuard название="Настройки сервера" приЗакрытии={closeGuildSettings}>
      <GuildSettingsModal guildId={guildId} section={section} onClose={closeGuildSettings} />
    </PanelGuard>
  );
}

// Mounted once the menu's chunk is in, so that nothing waits for it on screen.
function TextMenu() {
  const loaded = useTextMenuLoaded((state) => state.loaded);
  if (!loaded) return null;
  return (
    <PanelGuard название="меню текста" тесно ждём={null}>
      <TextMenuHost />
    </PanelGuard>
  );
}

/** The call over the window: expanded on a desktop-size screen, the dock on a phone; mounted while the user is in a call. */
function CallOverlay() {
  const narrow = useNarrow();
  const userId = useSession((state) => state.user?.steamId64);
  const inCall = voice.useVoice((state) => (state.connected && state.channelId !== null) || state.лестница || state.восстановление !== null);
  const manages = store.useApp((state) => (state.guild ? managesChannels(state.guild, userId) : false));
  const { expanded, collapse } = useCallOverlayExpanded();
  useLobbyFollowsCall(expanded && !narrow);
  if (!inCall) return null;
  if (narrow) {
    return (
      <PanelGuard название="Полоса звонка" inCall тесно ждём={null}>
        <MobileCallDock />
      </PanelGuard>
    );
  }
  return (
    <PanelGuard название="Окно звонка" inCall ждём={expanded ? 'Открываем звонок…' : null}>
      <DesktopCallOverlay expanded={expanded} onCollapse={collapse} onНастроитьКанал={manages ? (channelId) => openChannelSettings(channelId) : undefined} />
    </PanelGuard>
  );
}

/** The shared screens of the call while in it, and the shell's source picker while it is asked for. */
function ScreenShares() {
  const present = voice.useVoice((state) => state.connected || state.reconnecting);
  const owner = voice.useVoice((state) => (state.screenPicker ? state.screenPickerOwner : null));
  const quality = voice.useVoice((state) => state.screenPickerQuality);
  return (
    <>
      {present ? (
        <PanelGuard название="Показ экрана" тесно ждём={null}>
          <ScreenShareStage />
        </PanelGuard>
      ) : null}
      {owner ? (
        <PanelGuard название="Выбор экрана" приЗакрытии={() => voice.useVoice.getState().closeScreenPicker(owner)}>
          <ScreenSourcePicker
            качество={quality}
            isCurrent={() => voice.useVoice.getState().screenPickerOwner === owner}
            onClose={() => voice.useVoice.getState().closeScreenPicker(owner)}
            onPick={(pick) => {
              const actions = voice.useVoice.getState();
              if (pick.вид === 'источник') actions.startNativeScreenShare(pick.источник, owner, voice.screenQualityOf(pick.качество), pick.безЗвука);
              else {
                actions.closeScreenPicker(owner);
                actions.setCamDevice(pick.устройство);
              }
            }}
          />
        </PanelGuard>
      ) : null}
    </>
  );
}

/** The camera's preview while a start waits for the user's "Показать". */
function CameraConfirm() {
  const asked = voice.useVoice((state) => state.camConfirm);
  if (!asked) return null;
  return (
    <PanelGuard название="Камера" приЗакрытии={() => voice.useVoice.getState().cancelCam()}>
      <CameraConfirmDialog />
    </PanelGuard>
  );
}

function Settings() {
  const section = store.useApp((state) => state.settingsSection);
  const nonce = store.useApp((state) => state.settingsNonce);
  const списком = store.useApp((state) => state.settingsList);
  const user = useSession((state) => state.user);
  if (section === null || !user) return null;
  return (
    <PanelGuard название="Настройки" приЗакрытии={store.closeSettings}>
      <SettingsModal user={user} section={section} nonce={nonce} списком={списком} onClose={store.closeSettings} />
    </PanelGuard>
  );
}

export default function AppShell() {
  const user = useSession((state) => state.user);
  const wsUp = store.useApp((state) => state.wsUp);
  const view = store.useApp((state) => state.view);
  const threadOpen = store.useApp((state) => state.веткаСправа !== null && state.threadParentId === state.currentChannelId);
  const threadCreating = store.useApp((state) => state.threadCreate !== null && state.threadCreate.parentId === state.currentChannelId);
  const threadBrowsing = store.useApp((state) => state.threadBrowser !== null);
  const narrow = useNarrow();
  const root = useRef<HTMLDivElement>(null);
  const [width, setWidth, commitWidth] = useSidebarWidth();
  const membersHidden = useMembersColumn((state) => state.hidden);
  const groupMembersShown = useGroupMembersColumn((state) => state.shown);
  const groupOpen = store.useApp((state) => openGroup(state) !== null);
  const directOpen = store.useApp((state) => openDirect(state) !== null);
  const profileShown = useProfileColumn((state) => state.shown);
  const membersAvailable = view === 'guild' || groupOpen || directOpen;
  const drawers = useDrawers(root as RefObject<HTMLElement | null>, narrow, membersAvailable);
  useFrameStart();
  useTextMenuInterception();
  if (!user) return null;
  const sideThread = threadOpen || threadCreating;
  const titleBar = !narrow && !macShell();
  const membersShown = membersAvailable && (narrow || (groupOpen ? groupMembersShown : directOpen ? profileShown : !membersHidden)) && !(sideThread && !narrow);
  return (
    <div ref={root} className="app-frame" data-narrow={narrow ? '' : undefined} data-drawer={drawers.open ?? undefined} data-title-bar={titleBar ? '' : undefined}>
      {titleBar ? <TitleBar /> : null}
      <div className="frame-body">
        <div className="nav-drawer">
          <ServerRail closeDrawers={() => drawers.setOpen(null)} />
          <Sidebar width={narrow ? null : width} narrow={narrow} />
        </div>
        {narrow ? null : <ColumnResizer width={width} onChange={setWidth} onCommit={commitWidth} />}
        <main className="main-column" data-app="quorin" data-gateway={wsUp ? 'up' : 'down'} data-область="беседа">
          {/* Home's friends page brings its own phone bar. */}
          {narrow && view !== 'home' ? (
            <NarrowBar onMenu={() => drawers.setOpen(drawers.open === 'left' ? null : 'left')} onMembers={() => drawers.setOpen(drawers.open === 'right' ? null : 'right')} membersAvailable={membersAvailable} profile={directOpen} />
          ) : null}
          <NoticesStack />
          <MainColumn />
        </main>
        {sideThread ? (
          <PanelGuard название="ветка" ждём="Загружаем ветку…">
            {threadCreating ? <CreateThreadPanel /> : <ThreadPanel />}
          </PanelGuard>
        ) : null}
        {threadBrowsing ? (
          <PanelGuard название="ветки" тесно ждём="Открываем ветки…">
            <ThreadDialogs />
          </PanelGuard>
        ) : null}
        {membersShown ? (
          <div className="members-drawer">
            <MembersPane />
          </div>
        ) : null}
        {narrow && drawers.open ? <div className="drawer-scrim" onClick={() => drawers.setOpen(null)} /> : null}
      </div>
      <VorlaDockHost />
      <Settings />
      <ScreenShares />
      <CameraConfirm />
      <MicBlockedNotice />
      <IncomingCallCard />
      <VoiceInviteBanner />
      <OutgoingRing />
      <CallOverlay />
      <GuildSettings />
      <ServerCard />
      <TagChooser />
      <SwitcherHost />
      <ChannelSettingsHost />
      <ProfileCardHost />
      <ProfileEditorHost />
      <CustomStatusHost />
      <GuildWindowsHost />
      <ConversationDialogs />
      <ShortcutsHost />
      <Toaster />
      <SpokenAnnouncements />
      <soundboard.SoundboardHost />
      <MediaStage narrow={narrow} />
      <ConfirmHost />
      <TextMenu />
      <AccountWindowHost />
      <TooltipHost />
      <BadgeTipHost />
    </div>
  );
}
