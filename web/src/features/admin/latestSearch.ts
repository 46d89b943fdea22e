// A search that waits for the typing to pause and shows only the newest text's answer: an older
// answer that arrives late is dropped.
export interface LatestSearch {
  type: (text: string) => void;
  /** Runs the current text at once (a retry, a refresh). */
  now: () => void;
  stop: () => void;
}

export function latestSearch<T>(delayMs: number, run: (text: string) => Promise<T>, apply: (text: string, answer: T) => void): LatestSearch {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let latest = 0;
  let text = '';
  let stopped = false;
  const fire = async () => {
    timer = null;
    const number = ++latest;
    const asked = text;
    const answer = await run(asked);
    if (!stopped && number === latest) apply(asked, answer);
  };
  return {
    type: (next) => {
      text = next;
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => void fire(), delayMs);
    },
    now: () => {
      if (timer) clearTimeout(timer);
      void fire();
    },
    stop: () => {
      stopped = true;
      if (timer) clearTimeout(timer);
    },
  };
}
