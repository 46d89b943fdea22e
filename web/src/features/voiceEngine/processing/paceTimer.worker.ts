// Echoes each message back after its delay: a worker's timers are not throttled in a hidden tab.

self.onmessage = (event: MessageEvent<{ id: number; ms: number }>) => {
  const { id, ms } = event.data;
  setTimeout(() => self.postMessage({ id }), ms);
};
