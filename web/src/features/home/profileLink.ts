// The user's profile link and its copying: one copy at a time, "copied" for two seconds, and a
// failure that hands the link over in a selected field instead.
import { useEffect, useRef, useState } from 'react';
import { publicPageUrl } from '../../services/api/serviceOrigins';
import { profilePath } from '../../services/session/profileMemory';

const COPIED_MS = 2000;
export const profileLink = (userId: string): string => publicPageUrl(profilePath(userId));

export type CopyState = 'idle' | 'copying' | 'copied' | 'failed';

export function useLinkCopy(link: string): { state: CopyState; copy: () => Promise<void> } {
  const [state, setState] = useState<CopyState>('idle');
  const busy = useRef(false);
  useEffect(() => {
    if (state !== 'copied') return;
    const timer = setTimeout(() => setState('idle'), COPIED_MS);
    return () => clearTimeout(timer);
  }, [state]);
  const copy = async () => {
    if (busy.current) return;
    busy.current = true;
    setState('copying');
    try {
      await navigator.clipboard.writeText(link);
      setState('copied');
    } catch {
      setState('failed');
    } finally {
      busy.current = false;
    }
  };
  return { state, copy };
}

/** The system share sheet where there is one; otherwise, or when it fails, the link is copied. */
export async function shareProfile(link: string, copy: () => Promise<void>): Promise<void> {
  if (typeof navigator.share === 'function') {
    try {
      await navigator.share({ title: 'QUORIN', text: 'Добавь меня в друзья в QUORIN', url: link });
      return;
    } catch (error) {
      if (error instanceof DOMException && error.name === 'AbortError') return;
    }
  }
  await copy();
}
