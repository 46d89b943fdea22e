// Jumps to a message: one already in the feed scrolls into view and flashes; another is loaded
// around first, unless the visit ended meanwhile. Jumps asked for elsewhere in the page come here.
import type { Virtualizer } from '@tanstack/react-virtual';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type Dispatch, type RefObject, type SetStateAction } from 'react';
import type { Generation } from '../../../shared/generation';
import * as store from '../../../store';
import type { Message } from '../../../store';
import type { Anchor } from './useScrollAnchor';

const FLASH_MS = 1200;

interface JumpInputs {
  channelId: string;
  channelName: string;
  jump: { messageId: string; nonce: number } | null;
  alive: () => boolean;
  generation: Generation;
  messagesRef: RefObject<readonly Message[]>;
  virtualizer: Virtualizer<HTMLDivElement, Element>;
  pinned: RefObject<boolean>;
  jumpTarget: RefObject<string | null>;
  knownFirst: RefObject<string | null>;
  anchor: RefObject<Anchor | null>;
  cancelPaging: () => void;
  runSettle: () => void;
  setSeekingId: Dispatch<SetStateAction<string | null>>;
}

export function useMessageJump(inputs: JumpInputs) {
  const { channelId, channelName, jump, alive, generation, messagesRef, virtualizer, cancelPaging, runSettle, setSeekingId } = inputs;
  const { pinned: pinnedRef, jumpTarget: jumpTargetRef, knownFirst: knownFirstRef, anchor: anchorRef } = inputs;
  const [flashId, setFlashId] = useState<string | null>(null);

  const flash = useCallback((id: string) => {
    setFlashId(id);
    setTimeout(() => setFlashId((current) => (current === id ? null : current)), FLASH_MS);
  }, []);

  const notFound = useCallback(
    (messageId: string) => store.showToast({ id: `jump-${messageId}`, authorName: '', preview: 'Сообщение не найдено — возможно, его удалили.', where: channelName }),
    [channelName],
  );
  const seekingRef = useRef<string | null>(null);
  // A jump that had to load first runs again once the rows are in, with the latest state.
  const jumpToRef = useRef<(messageId: string) => void>(() => undefined);
  const jumpTo = useCallback(
    (messageId: string) => {
      store.cancelHistoryNavigationReads(channelId);
      anchorRef.current = null;
      cancelPaging();
      const index = messagesRef.current.findIndex((message) => message.id === messageId);
      if (index >= 0) {
        pinnedRef.current = false;
        jumpTargetRef.current = messageId;
        virtualizer.scrollToIndex(index + 1, { align: 'center' });
        flash(messageId);
        runSettle();
        return;
      }
      if (seekingRef.current !== null) return;
      seekingRef.current = messageId;
      setSeekingId(messageId);
      const visit = generation.capture();
      void store.loadAroundMessage(channelId, messageId).then((answer) => {
        requestAnimationFrame(() => {
          seekingRef.current = null;
          setSeekingId(null);
        });
        if (!alive() || !visit() || answer.итог === 'устарело') return;
        if (answer.итог === 'истекло') {
          store.showToast({ id: `history-jump-timeout-${channelId}`, authorName: 'Не удалось перейти к сообщению', preview: 'Ответ с историей не пришёл. Попробуйте перейти ещё раз.', where: channelName });
          return;
        }
        if (answer.итог === 'сбой') {
          void store.объяснитьОтказ('Не удалось перейти к сообщению', answer.отказ, { 0: 'Проверьте связь и попробуйте ещё раз.' });
          return;
        }
        if (answer.итог === 'есть') {
          if (answer.начало) knownFirstRef.current = answer.начало;
          requestAnimationFrame(() => {
            if (messagesRef.current.some((message) => message.id === messageId)) jumpToRef.current(messageId);
            else notFound(messageId);
          });
          return;
        }
        notFound(messageId);
      });
    },
    [channelId, anchorRef, cancelPaging, messagesRef, pinnedRef, jumpTargetRef, virtualizer, flash, runSettle, setSeekingId, generation, alive, channelName, knownFirstRef, notFound],
  );
  useLayoutEffect(() => {
    jumpToRef.current = jumpTo;
  });

  // A jump asked for elsewhere in the page (pins, search, links).
  useEffect(() => {
    if (!jump) return;
    store.clearJump(jump.nonce);
    jumpTo(jump.messageId);
  }, [jump, jumpTo]);

  return { flashId, jumpTo };
}
