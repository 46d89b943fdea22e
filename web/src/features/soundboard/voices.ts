// The sounds now playing: at most three; a new one stops the oldest that is not already stopping.
export const VOICES_MAX = 3;

export interface Voice {
  stopping: boolean;
  stop(): void;
  valid(): boolean;
}

export function createVoices<V extends Voice>() {
  let playing: V[] = [];
  return {
    /** Makes room for one more voice; false when every voice is already on its way out. */
    admit(): boolean {
      if (playing.length < VOICES_MAX) return true;
      const oldest = playing.find((voice) => !voice.stopping);
      if (!oldest) return false;
      oldest.stopping = true;
      oldest.stop();
      return true;
    },
    add(voice: V): void {
      playing.push(voice);
    },
    remove(voice: V): void {
      playing = playing.filter((item) => item !== voice);
    },
    stopWhere(stops: (voice: V) => boolean): void {
      for (const voice of playing) {
        if (voice.stopping || !stops(voice)) continue;
        voice.stopping = true;
        voice.stop();
      }
    },
    count: () => playing.length,
  };
}
