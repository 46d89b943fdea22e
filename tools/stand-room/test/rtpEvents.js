// Just enough of the WebRTC stack's events for the relay's tests: fired by hand, counting listeners.
export function event() {
  const listeners = new Set();
  return {
    subscribe(listener) {
      listeners.add(listener);
      return { unSubscribe: () => listeners.delete(listener) };
    },
    fire: (...args) => listeners.forEach((l) => l(...args)),
    get size() {
      return listeners.size;
    },
  };
}
