// The browser's CPU pressure reports, where the engine has them (Chromium's PressureObserver); an
// engine without them (Qt WebEngine 6.4) gives null and the caller relies on its timer alone.

export type PressureState = 'nominal' | 'fair' | 'serious' | 'critical';

export interface PressureSource {
  /** Starts reports; the answer stops them. */
  subscribe(onState: (state: PressureState) => void): () => void;
}

interface PressureRecord {
  state: string;
}

type PressureObserverClass = new (callback: (records: PressureRecord[]) => void, options?: { sampleInterval?: number }) => {
  observe(source: 'cpu', options?: { sampleInterval?: number }): Promise<void>;
  disconnect(): void;
};

const SAMPLE_INTERVAL_MS = 1_000;
const STATES = new Set(['nominal', 'fair', 'serious', 'critical']);

export function browserCpuPressure(): PressureSource | null {
  const Observer = (globalThis as { PressureObserver?: PressureObserverClass }).PressureObserver;
  if (typeof Observer !== 'function') return null;
  return {
    subscribe(onState) {
      let observer: InstanceType<PressureObserverClass>;
      try {
        observer = new Observer(
          (records) => {
            for (const r of records) if (STATES.has(r.state)) onState(r.state as PressureState);
          },
          { sampleInterval: SAMPLE_INTERVAL_MS },
        );
      } catch (error) {
        console.warn('[mic] давление процессора: наблюдатель не создан —', error);
        return () => undefined;
      }
      observer.observe('cpu', { sampleInterval: SAMPLE_INTERVAL_MS }).catch((error: unknown) => console.warn('[mic] давление процессора: подписка отказана —', error));
      return () => observer.disconnect();
    },
  };
}
