// The account record as the page shows it: read on open, read again on demand, one read per
// two-factor revision, and a login-name policy that never steps back to an older version.
import { useCallback, useEffect, useRef, useState } from 'react';
import { usernameChangeSchema, type AccountRecord, type UsernameChange } from '../../../../shared/wire/account';
import { useAccountSecurity } from '../../../../store/session';
import { readAccount } from './accountRequests';

export interface AccountView {
  record: AccountRecord | null;
  policy: UsernameChange | null;
  loading: boolean;
  failed: boolean;
  reread: () => Promise<boolean>;
  acknowledge: (username: string, policy: UsernameChange) => void;
}

export const policyOf = (record: AccountRecord): UsernameChange | null => {
  const parsed = usernameChangeSchema.safeParse(record.usernameChange);
  return parsed.success ? parsed.data : null;
};

/** The newer record, keeping the shown name and policy when its policy is older or invalid. */
export function mergeRecord(shown: { record: AccountRecord; policy: UsernameChange | null } | null, next: AccountRecord) {
  const policy = policyOf(next);
  if (!shown?.policy || (policy && policy.version >= shown.policy.version)) return { record: next, policy };
  const available = shown.policy.available && policy?.available === true;
  return { record: { ...next, username: shown.record.username }, policy: { ...shown.policy, available } };
}

export function useAccountRecord(owner: () => boolean, actor: string): AccountView {
  const [shown, setShown] = useState<{ record: AccountRecord; policy: UsernameChange | null } | null>(null);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  const running = useRef<{ revision: number; promise: Promise<boolean> } | null>(null);
  const abort = useRef(new AbortController());

  const reread = useCallback((): Promise<boolean> => {
    const revision = useAccountSecurity.getState().revision;
    if (running.current?.revision === revision) return running.current.promise;
    const entry = { revision, promise: Promise.resolve(false) };
    entry.promise = (async () => {
      setLoading(true);
      const result = await readAccount(abort.current.signal);
      const security = useAccountSecurity.getState();
      const overtaken = security.revision !== revision && security.changedActor === actor;
      const pending = security.mutation?.state === 'pending' && security.mutation.actor === actor;
      if (running.current === entry) running.current = null;
      if (!owner()) return false;
      setLoading(false);
      if (overtaken || pending) return false;
      if (!result.ok) {
        setFailed(true);
        return false;
      }
      setFailed(false);
      setShown((before) => mergeRecord(before, result.data));
      return true;
    })();
    running.current = entry;
    return entry.promise;
  }, [owner, actor]);

  useEffect(() => {
    const controller = new AbortController();
    abort.current = controller;
    void reread();
    return () => controller.abort();
  }, [reread]);

  const acknowledge = useCallback((username: string, policy: UsernameChange) => {
    setShown((before) => (before ? { record: { ...before.record, username }, policy } : before));
  }, []);

  return { record: shown?.record ?? null, policy: shown?.policy ?? null, loading, failed, reread, acknowledge };
}
