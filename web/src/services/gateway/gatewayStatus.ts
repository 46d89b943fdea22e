// The observable state of the link for the frame's connection island, and its manual retry.
export type GatewayReason = 'офлайн' | 'сеть' | 'сервер-просит' | 'перезапуск';

export interface GatewayStatus {
  подключаемся: boolean;
  следующая: number | null;
  причина: GatewayReason | null;
}

type Listener = (status: GatewayStatus) => void;

const IDLE: GatewayStatus = Object.freeze({ подключаемся: false, следующая: null, причина: null });
let status: GatewayStatus = IDLE;
const listeners = new Set<Listener>();
let retry: (() => boolean) | null = null;

export function gatewayStatus(): GatewayStatus {
  return status;
}

export function subscribeGatewayStatus(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function setGatewayStatus(next: GatewayStatus): void {
  if (next.подключаемся === status.подключаемся && next.следующая === status.следующая && next.причина === status.причина) return;
  status = Object.freeze({ ...next });
  for (const listener of [...listeners]) {
    try {
      listener(status);
    } catch {
      // A listener's failure stays its own.
    }
  }
}

export function resetGatewayStatus(): void {
  setGatewayStatus(IDLE);
}

/** The living gateway registers its retry; only one exists at a time. */
export function registerGatewayRetry(run: () => boolean): () => void {
  retry = run;
  return () => {
    if (retry === run) retry = null;
  };
}

export function retryGatewayNow(): boolean {
  return retry ? retry() : false;
}
