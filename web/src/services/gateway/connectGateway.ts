// The one realtime link of a signed-in session: greeting, keep-alive, dead-link detection,
// reconnection with back-off, the server's close codes and a bounded queue for a link that is down.
import { createGeneration } from '../../shared/generation';
import { WEB_CLIENT_CAPABILITIES } from '../../shared/limits';
import { currentAppToken } from '../api/appTokenBridge';
import {
  BOUND_ONLY_SENDS,
  CONNECTION_BOUND_TYPES,
  WS_PROTOCOL,
  isVolatileFrame,
  subprotocolForToken,
  type ConnectionBoundReply,
  type GatewayFrame,
} from './frame';
import { askShellVersion, gatewayAddress, shellVersionKnown } from './gatewayAddress';
import { registerGatewayRetry, resetGatewayStatus, setGatewayStatus, gatewayStatus, type GatewayReason } from './gatewayStatus';
import { isDesktopShell } from '../bridge/nativeBridge';

export interface GatewayOptions {
  onEvent(frame: GatewayFrame, reply?: ConnectionBoundReply): void;
  onStatus?(up: boolean): void;
  onAuthRejected?(code: number): void;
  beforeConnect?(): Promise<unknown>;
}

export interface GatewayConnection {
  send(frame: GatewayFrame): boolean;
  отозвать(predicate: (frame: GatewayFrame) => boolean): number;
  /** The frame waits in the offline queue and goes out when the connection opens. */
  isQueued(frame: GatewayFrame): boolean;
  поколение(): number;
  close(): void;
}

const TICK_MS = 10_000;
const DEAD_AFTER_MS = 25_000;
const PROBE_MS = 4000;
const QUEUE_LIMIT = 50;
const BACKOFF_START_MS = 500;
const BACKOFF_MAX_MS = 8000;
const SERVER_WAIT_MS = 30_000;
const MANUAL_RETRY_GAP_MS = 2000;
const FOCUS_PROBE_GAP_MS = 10_000;
const VERSION_WAIT_MS = 300;
const RESTART_REASON = /^restart:(\d{1,6})$/;

function browserOffline(): boolean {
  return typeof navigator !== 'undefined' && navigator.onLine === false;
}

export function connectGateway(options: GatewayOptions): GatewayConnection {
  let socket: WebSocket | null = null;
  let closed = false;
  let prepared = !options.beforeConnect;
  let preparing = false;
  let reconnectBackoff = BACKOFF_START_MS;
  let openedAt = 0;
  let lastPong = 0;
  let lastTick = 0;
  let ticker: ReturnType<typeof setInterval> | null = null;
  let probeTimer: ReturnType<typeof setTimeout> | null = null;
  let messagesSeen = 0;
  let sentAwaitingEcho = false;
  const generation = createGeneration();
  const queue: GatewayFrame[] = [];
  let reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  let lastManualRetry = -Infinity;
  let lastFocusProbe = -Infinity;

  const isOpen = (ws: WebSocket | null) => ws !== null && ws.readyState === WebSocket.OPEN;

  function write(ws: WebSocket, frame: GatewayFrame): boolean {
    try {
      ws.send(JSON.stringify(frame));
      return true;
    } catch {
      return false;
    }
  }

  function stopTicker() {
    if (ticker !== null) clearInterval(ticker);
    ticker = null;
  }

  function stopProbe() {
    if (probeTimer !== null) clearTimeout(probeTimer);
    probeTimer = null;
  }

  function cancelReconnect() {
    if (reconnectTimer !== null) clearTimeout(reconnectTimer);
    reconnectTimer = null;
  }

  function schedule(delay: number, reason: GatewayReason) {
    cancelReconnect();
    reconnectTimer = setTimeout(attempt, delay);
    setGatewayStatus({ подключаемся: false, следующая: Date.now() + delay, причина: reason });
  }

  function detach(ws: WebSocket) {
    ws.onopen = null;
    ws.onmessage = null;
    ws.onerror = null;
    ws.onclose = null;
  }

  function kill() {
    const ws = socket;
    if (!ws) return;
    detach(ws);
    try {
      ws.close();
    } catch {
      // The socket may already be gone.
    }
    socket = null;
    handleClose(1006, '');
  }

  function handleClose(code: number, reason: string) {
    options.onStatus?.(false);
    stopTicker();
    stopProbe();
    if (closed) return;
    if (code === 4401 || code === 4403) {
      closed = true;
      resetGatewayStatus();
      options.onAuthRejected?.(code);
      return;
    }
    if (code === 4429 || code === 1013 || code === 1008) {
      schedule(SERVER_WAIT_MS * (0.5 + Math.random()), 'сервер-просит');
      return;
    }
    if (code === 1012) {
      const match = RESTART_REASON.exec(reason);
      const wait = match ? Math.min(60_000, Number(match[1])) : SERVER_WAIT_MS * Math.random();
      reconnectBackoff = BACKOFF_START_MS;
      schedule(wait + 250 * Math.random(), 'перезапуск');
      return;
    }
    schedule(reconnectBackoff * (0.5 + Math.random()), browserOffline() ? 'офлайн' : 'сеть');
    reconnectBackoff = Math.min(2 * reconnectBackoff, BACKOFF_MAX_MS);
  }

  function quickProbe() {
    if (closed || !isOpen(socket) || probeTimer !== null) return;
    const seen = messagesSeen;
    const ws = socket as WebSocket;
    write(ws, { t: 'ping', d: { at: Date.now() } });
    probeTimer = setTimeout(() => {
      probeTimer = null;
      if (messagesSeen === seen && socket === ws && isOpen(ws)) kill();
    }, PROBE_MS);
  }

  function watchAfterSend() {
    sentAwaitingEcho = true;
    if (probeTimer !== null) return;
    const ws = socket;
    probeTimer = setTimeout(() => {
      probeTimer = null;
      if (sentAwaitingEcho && socket === ws && isOpen(ws)) quickProbe();
    }, PROBE_MS);
  }

  function boundReply(ws: WebSocket, sameGeneration: () => boolean): ConnectionBoundReply {
    const current = () => !closed && socket === ws && sameGeneration() && isOpen(ws);
    return Object.freeze({
      current,
      lifetime: ws,
      send: (frame: GatewayFrame) => current() && write(ws, frame),
    });
  }

  function onOpen(ws: WebSocket) {
    openedAt = Date.now();
    setGatewayStatus({ подключаемся: false, следующая: null, причина: null });
    generation.advance();
    sentAwaitingEcho = false;
    write(ws, { t: 'hello', d: { caps: [...WEB_CLIENT_CAPABILITIES] } });
    const waiting = queue.splice(0, queue.length);
    for (const frame of waiting) write(ws, frame);
    options.onStatus?.(true);
    if (socket !== ws || closed) return;
    lastPong = Date.now();
    lastTick = openedAt;
    write(ws, { t: 'ping', d: { at: lastPong } });
    stopTicker();
    ticker = setInterval(() => {
      const now = Date.now();
      const gap = now - lastTick;
      lastTick = now;
      if (now - lastPong > Math.max(DEAD_AFTER_MS, 2.5 * gap)) kill();
      else if (socket) write(socket, { t: 'ping', d: { at: now } });
    }, TICK_MS);
  }

  function onMessage(ws: WebSocket, data: unknown) {
    if (closed || socket !== ws || !isOpen(ws)) return;
    messagesSeen += 1;
    sentAwaitingEcho = false;
    try {
      const frame = JSON.parse(String(data)) as GatewayFrame;
      if (frame?.t === 'pong') {
        lastPong = Date.now();
        if (lastPong - openedAt >= TICK_MS) reconnectBackoff = BACKOFF_START_MS;
      }
      if (CONNECTION_BOUND_TYPES.has(frame?.t)) options.onEvent(frame, boundReply(ws, generation.capture()));
      else options.onEvent(frame);
    } catch {
      // One bad frame or handler failure never takes the link down.
    }
  }

  function open() {
    setGatewayStatus({ подключаемся: true, следующая: null, причина: browserOffline() ? 'офлайн' : null });
    const token = currentAppToken();
    let ws: WebSocket;
    try {
      ws = token ? new WebSocket(gatewayAddress(), [WS_PROTOCOL, subprotocolForToken(token)]) : new WebSocket(gatewayAddress());
    } catch {
      handleClose(1006, '');
      return;
    }
    socket = ws;
    ws.onopen = () => onOpen(ws);
    ws.onmessage = (event) => onMessage(ws, event.data);
    ws.onerror = () => {
      try {
        ws.close();
      } catch {
        // Closing a failed socket may throw in older engines.
      }
    };
    ws.onclose = (event) => {
      if (socket !== ws) return;
      detach(ws);
      socket = null;
      handleClose(event.code, event.reason);
    };
  }

  function attempt() {
    cancelReconnect();
    if (closed) return;
    if (!prepared && options.beforeConnect) {
      if (preparing) return;
      preparing = true;
      options.beforeConnect().then(
        () => {
          preparing = false;
          prepared = true;
          if (!closed && reconnectTimer === null) attempt();
        },
        () => {
          preparing = false;
          handleClose(1006, '');
        },
      );
      return;
    }
    open();
  }

  function connecting() {
    return socket !== null && socket.readyState === WebSocket.CONNECTING;
  }

  function killClosing() {
    if (socket && socket.readyState !== WebSocket.OPEN && socket.readyState !== WebSocket.CONNECTING) {
      const ws = socket;
      detach(ws);
      socket = null;
    }
  }

  function manualRetry(): boolean {
    if (closed || isOpen(socket) || connecting()) return false;
    const reason = gatewayStatus().причина;
    if (reason === 'сервер-просит' || reason === 'перезапуск') return false;
    const now = Date.now();
    if (now - lastManualRetry < MANUAL_RETRY_GAP_MS) return false;
    lastManualRetry = now;
    killClosing();
    cancelReconnect();
    attempt();
    return true;
  }

  const onOffline = () => {
    if (socket && !closed) kill();
  };
  const onOnline = () => {
    if (closed) return;
    if (isOpen(socket)) return quickProbe();
    if (connecting()) return;
    killClosing();
    cancelReconnect();
    reconnectBackoff = BACKOFF_START_MS;
    attempt();
  };
  const onFocus = () => {
    if (closed || document.visibilityState !== 'visible' || !isOpen(socket)) return;
    const now = Date.now();
    if (now - lastFocusProbe < FOCUS_PROBE_GAP_MS) return;
    lastFocusProbe = now;
    quickProbe();
  };

  const unregisterRetry = registerGatewayRetry(manualRetry);
  window.addEventListener('offline', onOffline);
  window.addEventListener('online', onOnline);
  window.addEventListener('focus', onFocus);
  document.addEventListener('visibilitychange', onFocus);

  if (isDesktopShell() && !shellVersionKnown()) {
    let started = false;
    const first = () => {
      if (started) return;
      started = true;
      if (!closed && socket === null && reconnectTimer === null) attempt();
    };
    void askShellVersion().then(first);
    setTimeout(first, VERSION_WAIT_MS);
  } else {
    attempt();
  }

  return {
    send(frame) {
      if (BOUND_ONLY_SENDS.has(frame.t)) return false;
      if (isOpen(socket)) {
        const written = write(socket as WebSocket, frame);
        if (written && frame.t === 'msg:send') watchAfterSend();
        return written;
      }
      if (!closed && !isVolatileFrame(frame) && queue.length < QUEUE_LIMIT) queue.push(frame);
      return false;
    },
    отозвать(predicate) {
      let removed = 0;
      for (let i = queue.length - 1; i >= 0; i -= 1) {
        if (predicate(queue[i])) {
          queue.splice(i, 1);
          removed += 1;
        }
      }
      return removed;
    },
    isQueued: (frame) => queue.includes(frame),
    поколение: () => generation.current(),
    close() {
      if (closed) return;
      closed = true;
      unregisterRetry();
      stopTicker();
      stopProbe();
      window.removeEventListener('offline', onOffline);
      window.removeEventListener('online', onOnline);
      window.removeEventListener('focus', onFocus);
      document.removeEventListener('visibilitychange', onFocus);
      cancelReconnect();
      queue.length = 0;
      const ws = socket;
      socket = null;
      if (ws) {
        detach(ws);
        try {
          ws.close();
        } catch {
          // Already closing.
        }
      }
      options.onStatus?.(false);
    },
  };
}
