// Where the toolbar stands: centred over the selection, kept 8 px inside the window, above the line.
export const BUTTON = 36;
export const COARSE_BUTTON = 46;

export function toolbarPlace(point: { x: number; y: number }, button: number, windowWidth: number, buttons: number): { left: number; top: number; width: number } {
  const width = buttons * button + 8;
  const left = Math.max(8, Math.min(windowWidth - width - 8, point.x - width / 2));
  return { left, top: Math.max(8, point.y - button - 14), width };
}
