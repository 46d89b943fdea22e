// Reduced motion: the user's setting (on the root element) or the system's.
export const reducedMotion = (): boolean =>
  document.documentElement.hasAttribute('data-меньше-движения') ||
  (typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches);
