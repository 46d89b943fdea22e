// The heartbeat ticker: a tick every 2000 ms, the next one only after the page answered the last,
// so a busy page never finds a pile of ticks waiting.
const TICK_MS = 2000;

let timer: ReturnType<typeof setTimeout> | null = null;
const arm = () => {
  timer = setTimeout(() => {
    timer = null;
    postMessage('tick');
  }, TICK_MS);
};

self.onmessage = (event: MessageEvent) => {
  if (event.data === 'start' || event.data === 'done') {
    if (timer === null) arm();
  } else if (event.data === 'stop' && timer !== null) {
    clearTimeout(timer);
    timer = null;
  }
};
