// The support view's scope: its workspace lives under the session it opened in. Another signed-in
// session builds the workspace afresh under a new generation; with none, only the note is left.
import { Fragment, useState, type ReactNode } from 'react';
import { captureSessionOwner, useSession } from '../../services/session/useSession';

export const SESSION_CHANGED_TEXT = 'Сессия изменилась. Откройте поддержку заново после входа.';

export function SessionChanged() {
  return (
    <p className="support-note" role="status">
      {SESSION_CHANGED_TEXT}
    </p>
  );
}

/** Whether the session the caller opened in still lives; read again whenever the session store changes. */
export function useSessionCurrent(): boolean {
  const [current] = useState(captureSessionOwner);
  useSession((state) => `${state.status}|${state.user?.steamId64 ?? ''}`);
  return current();
}

export function SessionScope({ children }: { children: ReactNode }) {
  const [scope, setScope] = useState(() => ({ generation: 0, current: captureSessionOwner() }));
  useSession((state) => `${state.status}|${state.user?.steamId64 ?? ''}`);
  if (!scope.current()) {
    const next = captureSessionOwner();
    if (!next()) return <SessionChanged />;
    setScope({ generation: scope.generation + 1, current: next });
  }
  return <Fragment key={scope.generation}>{children}</Fragment>;
}
