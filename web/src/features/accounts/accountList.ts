// The saved accounts as the switcher shows them: loaded with a counter so that a superseded load's
// answer is dropped, switched to and signed out of one row at a time.
import { useCallback, useEffect, useRef, useState } from 'react';
import { z } from 'zod';
import { listSavedAccounts, removeSavedAccount } from '../../services/session/accounts';
import { signInSaved } from '../login';
import { useSession } from '../../services/session/useSession';

export const ACCOUNTS_MAX = 5;
export const GONE_TEXT = 'Эта учётная запись больше не сохранена — войдите в неё заново';

const rowSchema = z.object({ id: z.string(), name: z.string(), avatar: z.string().nullable().catch(null) });
export type AccountRow = z.infer<typeof rowSchema>;

export function useAccountList() {
  const [rows, setRows] = useState<AccountRow[] | null>(null);
  const [failed, setFailed] = useState(false);
  const [busy, setBusy] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const loads = useRef(0);

  const load = useCallback(() => {
    loads.current += 1;
    const number = loads.current;
    return listSavedAccounts().then((answer) => {
      if (number !== loads.current) return;
      setFailed(answer === null);
      if (answer === null) return;
      const me = useSession.getState().user?.steamId64;
      setRows(
        answer.flatMap((row) => {
          const parsed = rowSchema.safeParse(row);
          return parsed.success && parsed.data.id !== me ? [parsed.data] : [];
        }),
      );
    });
  }, []);

  useEffect(() => {
    void load();
    return () => {
      loads.current += 1;
    };
  }, [load]);

  const switchTo = async (row: AccountRow | null, onDone?: () => void) => {
    setBusy(row?.id ?? 'add');
    setError(null);
    const text = await useSession.getState().switchAccount(row ? { id: row.id, name: row.name } : null);
    setBusy(null);
    if (text === null) return onDone?.();
    setError(text);
    if (text === GONE_TEXT && row) setRows((list) => list?.filter((item) => item.id !== row.id) ?? list);
  };

  const signOut = async (row: AccountRow | null) => {
    if (row === null) return useSession.getState().logout();
    setBusy(row.id);
    setError(null);
    const removed = await removeSavedAccount(row.id);
    setBusy(null);
    if (removed) setRows((list) => list?.filter((item) => item.id !== row.id) ?? list);
    else setError(`Не получилось выйти из «${row.name}» — проверьте связь и повторите`);
  };

  /** Signing in from the sign-in page's picker: the page reloads on success. */
  const signInAs = async (row: AccountRow) => {
    setBusy(row.id);
    setError(null);
    const text = await signInSaved(row.id);
    setBusy(null);
    if (text === null) return;
    setError(text);
    if (text === GONE_TEXT) setRows((list) => list?.filter((item) => item.id !== row.id) ?? list);
  };

  const retry = () => {
    setFailed(false);
    void load();
  };

  return { rows, failed, busy, error, load, retry, switchTo, signOut, signInAs };
}
