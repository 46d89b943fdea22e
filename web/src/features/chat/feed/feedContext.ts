// What rows ask of the feed around them: jumps, the selection mode and the panels it opens.
import { createContext, useContext } from 'react';
import type { RowRights } from '../rows/rights';

export interface FeedActions {
  channelId: string;
  channelName: string;
  isDm: boolean;
  rights: RowRights;
  /** Jumps to a message of this channel, loading the history around it when needed. */
  jumpTo(messageId: string): void;
  /** The reply target being looked for, while its history loads. */
  seekingId: string | null;
  startSelection(messageId: string): void;
  openReactions(messageId: string, emoji?: string): void;
  openPins(): void;
  /** Puts the focus into the composer below the feed (not on phones). */
  focusComposer(): void;
}

export const FeedContext = createContext<FeedActions | null>(null);

export function useFeedActions(): FeedActions {
  const actions = useContext(FeedContext);
  if (!actions) throw new Error('a row outside its feed');
  return actions;
}
