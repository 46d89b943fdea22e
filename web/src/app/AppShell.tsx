import { useSession } from '../session/useSession';

/** The signed-in frame. It holds the account's own controls until the full frame lands. */
export default function AppShell() {
  const user = useSession((state) => state.user);
  const logout = useSession((state) => state.logout);
  return (
    <main className="app-shell" data-app="quorin">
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
