// The test files share one module graph and, for the screens, one document: each file starts as if
// it were the first, and leaves no clock, global or stub of its own behind.
import { afterAll, beforeAll, vi } from 'vitest';
import { freshStores } from './freshStoresForTests';

beforeAll(() => {
  freshStores();
  if (typeof document === 'undefined') return;
  localStorage.clear();
  sessionStorage.clear();
  document.head.innerHTML = '';
  document.body.innerHTML = '';
});

afterAll(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
  vi.restoreAllMocks();
});
