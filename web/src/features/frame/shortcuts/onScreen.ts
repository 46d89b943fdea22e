// What a shortcut can see on the screen: visible elements, disabled controls.
export function visible(element: Element): boolean {
  if (!element.isConnected || element.closest('[hidden],[inert]')) return false;
  const check = (element as Element & { checkVisibility?: () => boolean }).checkVisibility;
  return typeof check === 'function' ? check.call(element) : element.getClientRects().length > 0;
}

export const firstVisible = <T extends Element = HTMLElement>(selector: string, root: ParentNode = document): T | null =>
  [...root.querySelectorAll<T>(selector)].find(visible) ?? null;

export const isDisabled = (element: Element): boolean => element.matches(':disabled,[aria-disabled="true"]');
