// History paging: older pages when the reader nears the top or the shelf comes into view, newer
// ones while the feed is detached from the end; a full page asks again after a short pause, and an
// answer that comes after the visit or a later request is dropped.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { BackoffGate } from '../../../shared/text';
import * as store from '../../../store';
import type { Generation } from '../../../shared/generation';
import type { Message } from '../../../store';
import { takePageAnswer } from './pageAnswer';
import { historyLineUntil } from './scrollRules';
import type { Anchor } from './useScrollAnchor';

const RETRY_FULL_PAGE_MS = 520;

interface PagingInputs {
  channelId: string;
  alive: () => boolean;
  generation: Generation;
  opening: RefObject<boolean>;
  openingDone: boolean;
  seekingId: string | null;
  messagesRef: RefObject<readonly Message[]>;
  messageCount: number;
  scroller: RefObject<HTMLDivElement | null>;
  shelf: RefObject<HTMLDivElement | null>;
  shelfShown: boolean;
  sentinel: boolean;
  detached: boolean;
  anchor: RefObject<Anchor | null>;
  captureAnchor: () => Anchor | null;
  restoreAnchor: (kept: Anchor) => void;
}

export function useHistoryPaging(inputs: PagingInputs) {
  const { channelId, alive, generation, openingDone, seekingId, messagesRef, messageCount, shelfShown, sentinel, detached, captureAnchor, restoreAnchor } = inputs;
  const { opening: openingRef, scroller: scrollerRef, shelf: shelfRef, anchor: anchorRef } = inputs;
  const olderGate = useRef(new BackoffGate(500)).current;
  const newerGate = useRef(new BackoffGate(500)).current;
  const [olderBusy, setOlderBusy] = useState(false);
  const olderRequestRef = useRef(0);
  const [historyLine, setHistoryLine] = useState(false);
  const [newerBusy, setNewerBusy] = useState(false);
  const newerRequestRef = useRef(0);
  const olderAgainRef = useRef<() => void>(() => undefined);
  const newerAgainRef = useRef<() => void>(() => undefined);

  const loadOlder = useCallback(async () => {
    if (!alive() || olderBusy || seekingId !== null || openingRef.current || !olderGate.можно() || messagesRef.current.length === 0) return;
    olderGate.спросили();
    const number = (olderRequestRef.current += 1);
    const visit = generation.capture();
    setOlderBusy(true);
    setHistoryLine(true);
    const startedAt = Date.now();
    const kept = captureAnchor();
    anchorRef.current = kept;
    const answer = await store.loadOlderMessages(channelId);
    const current = () => alive() && olderRequestRef.current === number && visit();
    const lineUntil = historyLineUntil(startedAt, Date.now());
    setTimeout(() => current() && setHistoryLine(false), Math.max(0, lineUntil - Date.now()));
    if (!current()) return;
    setOlderBusy(false);
    if (!takePageAnswer(answer, olderGate, 'older', channelId)) return;
    if (answer.added > 0 && kept) restoreAnchor(kept);
    if (answer.full && answer.added > 0) setTimeout(() => current() && olderAgainRef.current(), RETRY_FULL_PAGE_MS);
  }, [alive, olderBusy, seekingId, openingRef, messagesRef, olderGate, generation, captureAnchor, anchorRef, channelId, restoreAnchor]);

  const loadNewer = useCallback(async () => {
    if (!alive() || newerBusy || !newerGate.можно()) return;
    newerGate.спросили();
    const number = (newerRequestRef.current += 1);
    const visit = generation.capture();
    setNewerBusy(true);
    const answer = await store.loadNewerMessages(channelId);
    if (!alive() || newerRequestRef.current !== number || !visit()) return;
    setNewerBusy(false);
    if (!takePageAnswer(answer, newerGate, 'newer', channelId)) return;
    if (answer.full && answer.added > 0) setTimeout(() => newerAgainRef.current(), RETRY_FULL_PAGE_MS);
  }, [alive, newerBusy, newerGate, generation, channelId]);

  const checkEdges = useCallback(() => {
    const element = scrollerRef.current;
    if (!element) return;
    const viewport = element.clientHeight;
    const sentinelSeen = shelfRef.current !== null && sentinel;
    if (shelfShown && (sentinelSeen || element.scrollTop < 1.5 * viewport)) void loadOlder();
    const distance = element.scrollHeight - element.scrollTop - viewport;
    if (detached && distance < 1.5 * viewport) void loadNewer();
  }, [scrollerRef, shelfRef, shelfShown, sentinel, loadOlder, detached, loadNewer]);
  useLayoutEffect(() => {
    olderAgainRef.current = () => {
      if (sentinel) void loadOlder();
    };
    newerAgainRef.current = checkEdges;
  });

  // Older history once the opening has settled, and newer whenever the feed's length changes.
  useEffect(() => {
    if (openingDone) checkEdges();
  }, [openingDone, messageCount, checkEdges]);

  useEffect(() => {
    if (sentinel && openingDone) void loadOlder();
  }, [sentinel, openingDone, loadOlder]);

  /** A jump drops the pages still on their way. */
  const cancelPaging = useCallback(() => {
    olderRequestRef.current += 1;
    newerRequestRef.current += 1;
    setOlderBusy(false);
    setNewerBusy(false);
  }, []);

  return { historyLine, newerBusy, cancelPaging, checkEdges };
}
