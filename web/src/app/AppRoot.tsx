import { lazy, Suspense, useEffect, useRef, useState } from 'react';
import { isShellOrigin } from '../services/api/serviceOrigins';
import { isDesktopShell } from '../services/bridge/nativeBridge';
import { signalUiReady } from '../services/desktop/desktopActions';
import { ТЕКСТ_ОТКАЗА_ВХОДА } from '../services/refusals/refusalTexts';
import { isPublicPath, isStandalone, readHadSession } from '../services/router/publicPaths';
import { currentAppToken } from '../services/api/appTokenBridge';
import { landingRefused } from '../services/router/landingProbe';
import { hasSavedAccounts } from '../services/session/accounts';
import { finishAppSignIn, isAppLoginTrip, reportUiOffline, requestAppLogin } from '../services/session/appSignIn';
import { placeFromPath, trackPlaceOnStatus } from '../services/session/placeMemory';
import { useSession } from '../services/session/useSession';
import { AppSplash } from './AppSplash';
import { removeBootSplash } from '../kit/bootSplash';
import { PublicScreen } from './PublicScreen';
import { emailChangeResultText } from '../services/refusals/refusalTexts';
import { initialTarget } from '../services/session/initialTarget';
import { forgetPendingInvite, inviteFromPath, readPendingInvite, rememberInvite, type InviteKind } from '../services/session/pendingInvite';
import { forgetRememberedPlace } from '../services/session/placeMemory';
import { forgetRememberedProfile, profileIdFromPath, readRememberedProfile, rememberProfile } from '../services/session/profileMemory';
import { TopRail } from './TopRail';
import { isPhoneHost } from '../services/bridge/phoneHost';
import { linkHostPush } from '../services/push/hostPush';
import '../services/push/pushSession';
import { listenForNotificationClicks, watchToastClicks } from './router/notificationClicks';
import { preloadPromptWanted } from '../services/push/promptChoice';
import { STORAGE_KEYS } from '../shared/storageKeys';

const Login = lazy(() => import('../features/login/Login'));
const loadSignedInFrame = () => import('./SignedInFrame');
const SignedInFrame = lazy(loadSignedInFrame);
const GuestInvitePage = lazy(() => import('../features/site/GuestInvitePage'));
const GuestProfilePage = lazy(() => import('../features/site/GuestProfilePage'));
const loadPushPrompt = () => import('./PushPromptView');
const PushPromptView = lazy(loadPushPrompt);
const Suspended = lazy(() => import('../features/settings/pages/standing/Suspended'));
if (preloadPromptWanted()) loadPushPrompt().catch(() => undefined);

const REVALIDATE_EVERY_MS = 30_000;
const OFFLINE_AFTER_MS = 12_000;
const SPLASH_AT_LATEST_MS = 8000;

function applicationMode(): boolean {
  return new URLSearchParams(location.search).get('app') === '1' || isDesktopShell() || isShellOrigin() || isStandalone();
}

function takeAddFlag(): boolean {
  try {
    const set = sessionStorage.getItem(STORAGE_KEYS.accountAdd) === '1';
    sessionStorage.removeItem(STORAGE_KEYS.accountAdd);
    return set;
  } catch {
    return false;
  }
}

/** What the page load points at decides which links are carried across sign-in. */
function carryTargetAcrossSignIn(target: string): void {
  const profile = profileIdFromPath(target);
  if (profile !== null) {
    rememberProfile(profile);
    forgetPendingInvite();
    forgetRememberedPlace();
    return;
  }
  const invite = inviteFromPath(target);
  const place = placeFromPath(target);
  if (invite !== null || place !== null || target === '/control/') forgetRememberedProfile();
  if ((place !== null && 'eventId' in place) || target === '/control/') {
    forgetPendingInvite();
    forgetRememberedPlace();
  }
  if (invite !== null) rememberInvite(invite);
}

/** Signed in on "/login": the address the application settles on. */
function addressAfterSignIn(target: string): void {
  if (target === '/control/' && !isDesktopShell() && !isShellOrigin()) return location.assign('/control/');
  const email = new URLSearchParams(location.search).get('email');
  history.replaceState(null, '', email !== null && emailChangeResultText(email) !== null ? `/?email=${encodeURIComponent(email)}` : '/');
}

export function AppRoot() {
  const status = useSession((state) => state.status);
  const серверМолчит = useSession((state) => state.серверМолчит);
  const выходим = useSession((state) => state.выходим);
  const переключаемНа = useSession((state) => state.переключаемНа);
  const приостановлен = useSession((state) => state.приостановлен);
  const [appSignIn, setAppSignIn] = useState<'none' | 'running' | 'failed'>('none');
  const previousStatus = useRef(status);
  const target = useRef(initialTarget(location.pathname, location.search));
  const [landing, setLanding] = useState<{ код: string; вид: InviteKind } | null>(null);
  const signedInAs = useSession((state) => state.user?.steamId64 ?? null);
  const account = useRef<string | null>(null);

  useEffect(() => carryTargetAcrossSignIn(target.current), []);
  const onPublicPage = isPublicPath(location.pathname, location.hash) || location.pathname === '/reset';

  useEffect(() => {
    signalUiReady();
    if (onPublicPage) return;
    void useSession.getState().load();
    // A saved session most likely holds: the frame's chunk loads while the service answers who it is.
    if (currentAppToken() !== null || readHadSession()) loadSignedInFrame().catch(() => undefined);
  }, [onPublicPage]);

  useEffect(() => {
    if (серверМолчит) removeBootSplash(true);
    else if (onPublicPage || status !== 'loading') removeBootSplash();
  }, [status, серверМолчит, onPublicPage]);

  useEffect(() => {
    const timer = setTimeout(() => removeBootSplash(), SPLASH_AT_LATEST_MS);
    return () => clearTimeout(timer);
  }, []);

  useEffect(() => {
    if (status !== 'loading' || !isDesktopShell()) return;
    const timer = setTimeout(reportUiOffline, OFFLINE_AFTER_MS);
    return () => clearTimeout(timer);
  }, [status]);

  useEffect(() => {
    let last = 0;
    const revalidate = () => {
      if (document.visibilityState === 'hidden' || Date.now() - last < REVALIDATE_EVERY_MS) return;
      last = Date.now();
      void useSession.getState().revalidate();
    };
    window.addEventListener('focus', revalidate);
    document.addEventListener('visibilitychange', revalidate);
    return () => {
      window.removeEventListener('focus', revalidate);
      document.removeEventListener('visibilitychange', revalidate);
    };
  }, []);

  useEffect(() => {
    trackPlaceOnStatus(previousStatus.current, status, location.pathname);
    previousStatus.current = status;
    if (status === 'in' && location.pathname.replace(/\/+$/, '') === '/login') addressAfterSignIn(target.current);
    if (status === 'out' && isShellOrigin() && (takeAddFlag() || !hasSavedAccounts())) requestAppLogin();
  }, [status]);

  useEffect(() => {
    // A sign-out or another account drops every link that was carried for the previous person.
    if (status === 'loading') return;
    const before = account.current;
    account.current = status === 'in' ? signedInAs : null;
    if (before === null || before === account.current) return;
    forgetRememberedProfile();
    forgetPendingInvite();
    setLanding(null);
    target.current = '/';
  }, [status, signedInAs]);

  useEffect(() => {
    if (status !== 'in' || приостановлен || isAppLoginTrip()) return;
    const invite = inviteFromPath(target.current) ?? readPendingInvite();
    if (!invite) return;
    forgetPendingInvite();
    setLanding({ код: invite.код, вид: invite.вид });
    history.replaceState(null, '', '/');
  }, [status, приостановлен]);

  useEffect(() => (status === 'in' ? listenForNotificationClicks() : undefined), [status]);
  useEffect(() => watchToastClicks(), []);
  useEffect(() => (isPhoneHost() ? linkHostPush() : undefined), []);

  useEffect(() => {
    if (status !== 'in' || !isAppLoginTrip() || appSignIn !== 'none') return;
    // eslint-disable-next-line react-hooks/set-state-in-effect -- marked at once, so that no later render starts the trip twice
    setAppSignIn('running');
    void finishAppSignIn().then((done) => setAppSignIn(done ? 'none' : 'failed'));
  }, [status, appSignIn]);

  return (
    <>
      <TopRail>
        {status === 'in' && !выходим && !приостановлен && !onPublicPage && !isDesktopShell() && !isAppLoginTrip() ? (
          <Suspense fallback={null}>
            <PushPromptView />
          </Suspense>
        ) : null}
      </TopRail>
      <ChosenScreen
        status={status}
        серверМолчит={серверМолчит}
        выходим={выходим}
        переключаемНа={переключаемНа}
        приостановлен={приостановлен}
        appSignIn={appSignIn}
        retryAppSignIn={() => setAppSignIn('none')}
        onPublicPage={onPublicPage}
        landing={landing}
        closeLanding={() => setLanding(null)}
      />
    </>
  );
}

function ChosenScreen(props: {
  status: string;
  серверМолчит: boolean;
  выходим: boolean;
  переключаемНа: string | null;
  приостановлен: boolean;
  appSignIn: 'none' | 'running' | 'failed';
  retryAppSignIn: () => void;
  onPublicPage: boolean;
  landing: { код: string; вид: InviteKind } | null;
  closeLanding: () => void;
}) {
  const { status, серверМолчит, выходим, переключаемНа, приостановлен, appSignIn, onPublicPage, landing } = props;
  if (onPublicPage && !(location.pathname === '/' && (applicationMode() || landingRefused()))) {
    return <PublicScreen />;
  }
  if (status === 'loading') {
    return <AppSplash unavailable={серверМолчит} retry={() => void useSession.getState().попробоватьСнова()} />;
  }
  if (выходим) return <AppSplash leaving переход={переключаемНа} />;
  if (status === 'in' && isAppLoginTrip()) {
    return <AppSplash refusal={appSignIn === 'failed' ? ТЕКСТ_ОТКАЗА_ВХОДА : null} retry={props.retryAppSignIn} />;
  }
  if (status === 'in' && приостановлен) {
    return (
      <Suspense fallback={<AppSplash />}>
        <Suspended />
      </Suspense>
    );
  }
  const splash = <AppSplash />;
  if (status === 'in') {
    return (
      <Suspense fallback={splash}>
        <SignedInFrame landing={landing} closeLanding={props.closeLanding} />
      </Suspense>
    );
  }
  const invite = inviteFromPath(location.pathname);
  if (invite) {
    return (
      <Suspense fallback={splash}>
        <GuestInvitePage code={invite.код} kind={invite.вид} />
      </Suspense>
    );
  }
  const profile = profileIdFromPath(location.pathname);
  if (profile) {
    return (
      <Suspense fallback={splash}>
        <GuestProfilePage id={profile} />
      </Suspense>
    );
  }
  const path = location.pathname.replace(/\/+$/, '');
  if (path === '/login' || placeFromPath(location.pathname) !== null || readRememberedProfile() !== null || applicationMode()) {
    return (
      <Suspense fallback={splash}>
        <Login />
      </Suspense>
    );
  }
  return <PublicScreen />;
}
