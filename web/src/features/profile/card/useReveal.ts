// Whether a popover or panel draws its decorated look yet: at once for a card opened from a live
// reading or in the dialog, else once its pictures decoded or the wait ran out.
import { useEffect, useState } from 'react';
import { decodePicture, revealWhenReady } from './reveal';

export function useReveal(pictures: readonly string[] | null, atOnce: boolean): boolean {
  const [revealed, setRevealed] = useState(atOnce);
  const key = pictures?.join('\n') ?? null;
  useEffect(() => {
    if (revealed || key === null) return;
    let current = true;
    void revealWhenReady(key === '' ? [] : key.split('\n'), decodePicture).then(() => current && setRevealed(true));
    return () => {
      current = false;
    };
  }, [key, revealed]);
  return revealed;
}
