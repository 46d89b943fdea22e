// The sidebar's width: the user's choice, kept clamped to what the window leaves room for.
export const SIDEBAR_DEFAULT = 248;
const SIDEBAR_MIN = 200;
const SIDEBAR_MAX = 420;
const RAIL = 72;
const MAIN_MIN = 420;
export const SIDEBAR_KEY = 'quoval_sidebar_w';

export function clampSidebar(width: number, viewport: number): number {
  const upper = Math.min(SIDEBAR_MAX, viewport - RAIL - MAIN_MIN);
  return Math.max(SIDEBAR_MIN, Math.min(Math.round(width), upper));
}

/** The stored width, else 200 on a medium window (769 to 1240 px) and 248 otherwise. */
export function initialSidebar(viewport: number): number {
  let stored: number | null;
  try {
    const raw = localStorage.getItem(SIDEBAR_KEY);
    stored = raw !== null && /^\d+$/.test(raw) ? Number(raw) : null;
  } catch {
    stored = null;
  }
  const wanted = stored ?? (viewport >= 769 && viewport <= 1240 ? SIDEBAR_MIN : SIDEBAR_DEFAULT);
  return clampSidebar(wanted, viewport);
}

export function storeSidebar(width: number): void {
  try {
    localStorage.setItem(SIDEBAR_KEY, String(width));
  } catch {
    // The width lasts for this page only.
  }
}
