// Every flow of the account pages belongs to the session that was current when the page opened.
import { useEffect, useState } from 'react';
import { captureSessionOwner, useSession } from '../../../../services/session/useSession';

/** The page's session check, and whether that session has ended or been replaced. */
export function useSessionBound(): { owner: () => boolean; gone: boolean } {
  const [owner] = useState(() => captureSessionOwner());
  const [gone, setGone] = useState(() => !owner());
  useEffect(() => {
    const check = () => setGone(!owner() || useSession.getState().status !== 'in' || useSession.getState().выходим);
    check();
    return useSession.subscribe(check);
  }, [owner]);
  return { owner, gone };
}
