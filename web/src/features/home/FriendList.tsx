// A list of the friends page: plain up to 60 people, virtual above that inside the page's scroll area.
import { useVirtualizer } from '@tanstack/react-virtual';
import { useState, type ReactNode, type RefObject } from 'react';
import type { FriendEntry } from './friendLists';
import { useOffsetInScroll } from './useOffsetInScroll';
import type { RowSlot } from './FriendRow';

const PLAIN_MAX = 60;
const ROW_HEIGHT = 56;
const OVERSCAN = 8;

type Render = (entry: FriendEntry, slot?: RowSlot) => ReactNode;

function VirtualFriends({ entries, area, render }: { entries: readonly FriendEntry[]; area: RefObject<HTMLElement | null>; render: Render }) {
  const [holder, setHolder] = useState<HTMLUListElement | null>(null);
  const offset = useOffsetInScroll(holder, area);
  // eslint-disable-next-line react-hooks/incompatible-library -- the component is left unmemoized; the virtualizer re-renders it itself
  const virtualizer = useVirtualizer({
    count: entries.length,
    getScrollElement: () => area.current,
    estimateSize: () => ROW_HEIGHT,
    getItemKey: (index) => entries[index].id,
    overscan: OVERSCAN,
    scrollMargin: offset,
  });
  return (
    <ul ref={setHolder} className="friends-list friends-virtual" style={{ height: virtualizer.getTotalSize() }}>
      {virtualizer.getVirtualItems().map((item) => render(entries[item.index], { ref: virtualizer.measureElement, index: item.index, style: { transform: `translateY(${item.start - offset}px)` } }))}
    </ul>
  );
}

export function FriendList({ entries, area, render }: { entries: readonly FriendEntry[]; area: RefObject<HTMLElement | null>; render: Render }) {
  if (entries.length > PLAIN_MAX) return <VirtualFriends entries={entries} area={area} render={render} />;
  return <ul className="friends-list">{entries.map((entry) => render(entry))}</ul>;
}
