// The boot's storage repair puts an in-memory stand-in in place of a local storage the browser would
// not open: what this device remembered cannot be read through it, so readers treat it as unreadable.
const IN_MEMORY = 'до закрытия вкладки';

export function localStorageUnreadable(): boolean {
  return typeof window !== 'undefined' && (window as { quovalLocalStorageState?: unknown }).quovalLocalStorageState === IN_MEMORY;
}
