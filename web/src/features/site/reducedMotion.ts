// Whether the visitor asked for less motion: the system's preference or the application's own switch.
export function prefersReducedMotion(): boolean {
  if (document.documentElement.hasAttribute('data-меньше-движения')) return true;
  try {
    return window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false;
  } catch {
    return false;
  }
}
