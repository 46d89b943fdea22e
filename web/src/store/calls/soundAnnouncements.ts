// Short words for the sounds the page plays, for those who cannot hear them: the sound side
// publishes them, already gathered per kind of sound, and the frame reads them out.
type Listener = (words: string) => void;

const listeners = new Set<Listener>();

export const soundAnnouncements = {
  subscribe(listener: Listener): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
  publish(words: string): void {
    for (const listener of [...listeners]) listener(words);
  },
};
