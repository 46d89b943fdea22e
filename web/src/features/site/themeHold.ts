// The public pages always wear the default theme, whatever this device chose for the application.
const DEFAULT_THEME_COLOUR = '#15120f';

export function holdDefaultTheme(): void {
  const root = document.documentElement;
  root.removeAttribute('data-тема');
  const colour = getComputedStyle(root).getPropertyValue('--graphite-1000').trim() || DEFAULT_THEME_COLOUR;
  document.head.querySelector('meta[name="theme-color"]')?.setAttribute('content', colour);
  document.head.querySelector('meta[name="color-scheme"]')?.setAttribute('content', 'dark');
}
