// Who just played a sound in the user's room: the soundboard puts the sound's name and picture
// beside that person's name for as long as it asks; a newer play of the same person replaces it.
import { create } from 'zustand';

export interface SoundBubble {
  /** The sound's name. */
  n: string;
  /** An emoji, a short glyph, or a picture path of this site. */
  e: string;
  мс: number;
  /** Changes with every play, so that an older play's end does not take a newer one away. */
  номер: number;
}

export const useSoundBubbles = create<{ пузыри: Record<string, SoundBubble> }>(() => ({ пузыри: {} }));

const timers = new Map<string, ReturnType<typeof setTimeout>>();

function drop(userId: string, номер: number): void {
  const shown = useSoundBubbles.getState().пузыри[userId];
  if (!shown || shown.номер !== номер) return;
  const пузыри = { ...useSoundBubbles.getState().пузыри };
  delete пузыри[userId];
  useSoundBubbles.setState({ пузыри });
}

export function showBubble(userId: string, bubble: SoundBubble): void {
  if (userId === '' || !(bubble.мс > 0)) return;
  clearTimeout(timers.get(userId));
  useSoundBubbles.setState((state) => ({ пузыри: { ...state.пузыри, [userId]: bubble } }));
  timers.set(
    userId,
    setTimeout(() => {
      timers.delete(userId);
      drop(userId, bubble.номер);
    }, bubble.мс),
  );
}

/** Leaving a room or the call clears every bubble. */
export function clearBubbles(): void {
  for (const timer of timers.values()) clearTimeout(timer);
  timers.clear();
  useSoundBubbles.setState({ пузыри: {} });
}
