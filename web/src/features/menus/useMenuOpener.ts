// Who opened which menu where: one opening at a time, each with its own token, so that late
// callbacks can tell whether their menu is still the one shown.
import { useCallback, useMemo, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import type { Rect } from '../../kit/placement';
import { inPopoverLayer } from '../../kit/layers';
import { closedByPress } from './outsidePress';

export interface MenuOwner {
  current(): boolean;
  acceptedCurrent(): boolean;
}

export interface MenuOpening<T> {
  token: object;
  x: number;
  y: number;
  data: T;
  якорь: Rect | null;
  owner: MenuOwner | null;
}

export interface MenuOpener<T> {
  state: MenuOpening<T> | null;
  open(event: ReactMouseEvent | MouseEvent, data: T, owner?: MenuOwner): void;
  openAt(x: number, y: number, data: T, anchor?: Rect | null, owner?: MenuOwner): void;
  toggleAt(x: number, y: number, data: T, anchor?: Rect | null, owner?: MenuOwner): void;
  trigger: { onMouseDown: (event: ReactMouseEvent) => void };
  close(): void;
  getCurrent(): MenuOpening<T> | null;
  getLast(): MenuOpening<T> | null;
  closeExpected(token: object): void;
}


const ownerLives = (owner: MenuOwner | null) => !owner || (owner.current() && owner.acceptedCurrent());

export function useMenuOpener<T>(): MenuOpener<T> {
  const [state, setState] = useState<MenuOpening<T> | null>(null);
  const current = useRef<MenuOpening<T> | null>(null);
  const last = useRef<MenuOpening<T> | null>(null);
  const pressedOpen = useRef(false);

  const set = useCallback((next: MenuOpening<T> | null) => {
    current.current = next;
    if (next) last.current = next;
    setState(next);
  }, []);

  const openAt = useCallback(
    (x: number, y: number, data: T, anchor: Rect | null = null, owner?: MenuOwner) => {
      set({ token: {}, x, y, data, якорь: anchor, owner: owner ?? null });
    },
    [set],
  );

  const opener = useMemo<Omit<MenuOpener<T>, 'state'>>(
    () => ({
      open(event, data, owner) {
        const target = event.target as Element | null;
        if (inPopoverLayer(target) && !(event.currentTarget as Element | null)?.contains?.(target)) return;
        event.preventDefault();
        // A keyboard-invoked menu has no pointer position: it opens at the element's centre.
        if (event.clientX === 0 && event.clientY === 0 && event.currentTarget instanceof Element) {
          const box = event.currentTarget.getBoundingClientRect();
          openAt(box.left + box.width / 2, box.top + box.height / 2, data, null, owner);
        } else openAt(event.clientX, event.clientY, data, null, owner);
      },
      openAt,
      toggleAt(x, y, data, anchor = null, owner) {
        const closedByThisPress = pressedOpen.current;
        pressedOpen.current = false;
        if (current.current || closedByThisPress) return set(null);
        openAt(x, y, data, anchor, owner);
      },
      trigger: {
        // A press on the trigger of an open menu closes it as a press outside; the click that
        // follows must not open it again.
        onMouseDown(event) {
          pressedOpen.current = current.current !== null || closedByPress(event.nativeEvent);
        },
      },
      close: () => set(null),
      getCurrent: () => (current.current && ownerLives(current.current.owner) ? current.current : null),
      getLast: () => last.current,
      closeExpected(token) {
        if (current.current?.token === token) set(null);
      },
    }),
    [openAt, set],
  );

  // An opening whose owner moved on is gone.
  return { ...opener, state: state && ownerLives(state.owner) ? state : null };
}
