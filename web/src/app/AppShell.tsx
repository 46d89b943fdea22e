import { useEffect } from 'react';
import { takeRememberedProfile } from '../session/profileMemory';
import { useSession } from '../session/useSession';
import * as store from '../store';

/** The signed-in frame. It holds the account's own controls until the full frame lands. */
export default function AppShell() {
  const user = useSession((state) => state.user);
  const logout = useSession((state) => state.logout);
  const wsUp = store.useApp((state) => state.wsUp);

  useEffect(() => {
    store.init();
    // A profile link opened before signing in opens once, now that there is someone to show it to.
    const profile = takeRememberedProfile();
    if (profile !== null) store.openProfile({ steamId64: profile, name: '' });
    // The development handle (local pages only) also reaches the stores.
    const handle = (window as { __quoval?: Record<string, unknown> }).__quoval;
    if (handle) handle.store = store;
  }, []);

  return (
    <main className="app-shell" data-app="quorin" data-gateway={wsUp ? 'up' : 'down'}>
      <header className="app-shell-bar">
        <h1>QUORIN</h1>
        <span className="app-shell-user" data-user-id={user?.steamId64}>
          {user?.name}
        </span>
        <button type="button" onClick={() => void logout()}>
          Выйти
        </button>
      </header>
    </main>
  );
}
