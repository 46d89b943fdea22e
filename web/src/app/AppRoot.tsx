import { lazy, Suspense, useEffect, useRef, useState } from 'react';
import { isShellPage } from '../api/serviceOrigins';
import { emitQuietly, inShell } from '../bridge/nativeBridge';
import { ТЕКСТ_ОТКАЗА_ВХОДА } from '../refusals/refusalTexts';
import { isPublicPath, isStandalone } from '../router/publicPaths';
import { landingRefused } from '../router/landingProbe';
import { hasSavedAccounts } from '../session/accounts';
import { finishAppSignIn, isAppLoginTrip, reportUiOffline, requestAppLogin } from '../session/appSignIn';
import { placeFromPath, trackPlaceOnStatus } from '../session/placeMemory';
import { useSession } from '../session/useSession';
import { AppSplash } from './AppSplash';
import { removeBootSplash } from './bootSplash';
import { PublicScreen } from './PublicScreen';

const Login = lazy(() => import('../login/Login'));
const AppShell = lazy(() => import('./AppShell'));

const REVALIDATE_EVERY_MS = 30_000;
const OFFLINE_AFTER_MS = 12_000;
const SPLASH_AT_LATEST_MS = 8000;

function applicationMode(): boolean {
  return new URLSearchParams(location.search).get('app') === '1' || inShell() || isShellPage() || isStandalone();
}

function takeAddFlag(): boolean {
  try {
    const set = sessionStorage.getItem('quoval_account_add') === '1';
    sessionStorage.removeItem('quoval_account_add');
    return set;
  } catch {
    return false;
  }
}

export function AppRoot() {
  const status = useSession((state) => state.status);
  const серверМолчит = useSession((state) => state.серверМолчит);
  const выходим = useSession((state) => state.выходим);
  const переключаемНа = useSession((state) => state.переключаемНа);
  const приостановлен = useSession((state) => state.приостановлен);
  const [appSignIn, setAppSignIn] = useState<'none' | 'running' | 'failed'>('none');
  const previousStatus = useRef(status);
  const onPublicPage = isPublicPath(location.pathname, location.hash) || location.pathname === '/reset';

  useEffect(() => {
    emitQuietly('ui-ready');
    if (!onPublicPage) void useSession.getState().load();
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
    if (status !== 'loading' || !inShell()) return;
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
    if (status === 'in' && location.pathname.replace(/\/+$/, '') === '/login') history.replaceState(null, '', '/');
    if (status === 'out' && isShellPage() && (takeAddFlag() || !hasSavedAccounts())) requestAppLogin();
  }, [status]);

  useEffect(() => {
    if (status !== 'in' || !isAppLoginTrip() || appSignIn !== 'none') return;
    setAppSignIn('running');
    void finishAppSignIn().then((done) => setAppSignIn(done ? 'none' : 'failed'));
  }, [status, appSignIn]);

  if (onPublicPage && !(location.pathname === '/' && (applicationMode() || landingRefused()))) {
    return <PublicScreen />;
  }
  if (status === 'loading') {
    return <AppSplash unavailable={серверМолчит} retry={() => void useSession.getState().попробоватьСнова()} />;
  }
  if (выходим) return <AppSplash leaving переход={переключаемНа} />;
  if (status === 'in' && isAppLoginTrip()) {
    return <AppSplash refusal={appSignIn === 'failed' ? ТЕКСТ_ОТКАЗА_ВХОДА : null} retry={() => setAppSignIn('none')} />;
  }
  if (status === 'in' && приостановлен) {
    return (
      <main className="suspended" role="alert">
        <h1>Аккаунт приостановлен</h1>
        <p>Подробности и обжалование — в настройках, раздел «Репутация».</p>
      </main>
    );
  }
  const splash = <AppSplash />;
  if (status === 'in') {
    return (
      <Suspense fallback={splash}>
        <AppShell />
      </Suspense>
    );
  }
  const path = location.pathname.replace(/\/+$/, '');
  if (path === '/login' || placeFromPath(location.pathname) !== null || applicationMode()) {
    return (
      <Suspense fallback={splash}>
        <Login />
      </Suspense>
    );
  }
  return <PublicScreen />;
}
