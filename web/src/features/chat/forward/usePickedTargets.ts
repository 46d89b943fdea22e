// The places chosen in a forwarding window: up to the window's cap, with the cap's notice past it.
import { useState } from 'react';
import { ПЕРЕСЫЛКА_ЗА_РАЗ } from '../../../shared/messages';
import { showCapNotice } from './capNotice';
import type { ForwardOption } from './forwardTargets';

/** `frozen` says when a place may not be picked or dropped now. */
export function usePickedTargets(frozen: (key: string) => boolean) {
  const [picked, setPicked] = useState<string[]>([]);
  const toggle = (option: ForwardOption) => {
    if (frozen(option.key)) return;
    if (picked.includes(option.key)) return setPicked(picked.filter((key) => key !== option.key));
    if (picked.length >= ПЕРЕСЫЛКА_ЗА_РАЗ) return showCapNotice();
    setPicked([...picked, option.key]);
  };
  return { picked, setPicked, toggle };
}
