// Open popovers and menus close on every navigation: the frame registers how to close its own.
const closers = new Set<() => void>();

export function whenNavigating(close: () => void): () => void {
  closers.add(close);
  return () => void closers.delete(close);
}

export function closePopovers(): void {
  for (const close of [...closers]) {
    try {
      close();
    } catch (error) {
      console.warn('[quoval] всплывающее окно не закрылось:', error);
    }
  }
}
