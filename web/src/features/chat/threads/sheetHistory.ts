// Phone sheets in the browser history: each open sheet owns one entry marked with its key, so Back
// closes the sheet instead of leaving the channel, and closing the sheet steps back over its entry.
// A sheet closed and opened again in the same turn keeps its entry.
import { useEffect, useRef } from 'react';
import { HISTORY_KEY, historyNumber } from '../../../window/address';

const SHEET_KEY = 'quovalЛист';

interface Sheet {
  key: string;
  close: () => void;
}

/** Our entries, oldest first; the last one is current while the address has not moved on. */
const entries: Sheet[] = [];
const closing = new Set<string>();
let flush: ReturnType<typeof setTimeout> | null = null;
let listening = false;

const sheetOf = (state: unknown): string | null => {
  const value = (state as Record<string, unknown> | null)?.[SHEET_KEY];
  return typeof value === 'string' ? value : null;
};

function onPopState(): void {
  const current = sheetOf(history.state);
  const at = entries.findIndex((sheet) => sheet.key === current);
  // Every sheet above the entry the history landed on is left behind, and closes.
  for (const sheet of entries.splice(at + 1).reverse()) {
    closing.delete(sheet.key);
    sheet.close();
  }
}

function listen(): void {
  if (listening) return;
  window.addEventListener('popstate', onPopState);
  listening = true;
}

function stepBack(): void {
  flush = null;
  const at = entries.findIndex((sheet) => closing.has(sheet.key));
  closing.clear();
  if (at < 0) return;
  const current = sheetOf(history.state) === entries.at(-1)?.key;
  const steps = entries.length - at;
  entries.splice(at);
  if (current) history.go(-steps);
}

function open(key: string, address: string | null): void {
  if (closing.delete(key) && entries.some((sheet) => sheet.key === key)) return;
  // Forward onto an entry of this sheet: it is the sheet's again.
  if (sheetOf(history.state) === key) {
    entries.push({ key, close: () => undefined });
    return listen();
  }
  if (address) {
    const here = new URL(location.href);
    here.searchParams.delete('thread');
    history.replaceState(history.state, '', here.pathname + here.search + here.hash);
  }
  const top = entries.at(-1);
  // A sheet that gives way to another in the same turn hands it its entry.
  if (top && closing.has(top.key) && sheetOf(history.state) === top.key) {
    closing.delete(top.key);
    entries[entries.length - 1] = { key, close: () => undefined };
    history.replaceState({ ...history.state, [SHEET_KEY]: key }, '', address ?? location.href);
    return;
  }
  history.pushState({ [HISTORY_KEY]: historyNumber(history.state) + 1, [SHEET_KEY]: key }, '', address ?? location.href);
  entries.push({ key, close: () => undefined });
  listen();
}

function release(key: string): void {
  if (!entries.some((sheet) => sheet.key === key)) return;
  closing.add(key);
  flush ??= setTimeout(stepBack, 0);
}

/**
 * While `key` is set, the sheet owns a history entry (at `address` when given); Back calls `close`.
 * Pass null when the view is not a sheet.
 */
export function useSheetHistory(key: string | null, close: () => void, address: string | null = null): void {
  const latest = useRef(close);
  useEffect(() => {
    latest.current = close;
  });
  useEffect(() => {
    if (!key) return;
    open(key, address);
    const sheet = entries.find((item) => item.key === key);
    if (sheet) sheet.close = () => latest.current();
    return () => release(key);
  }, [key, address]);
}

/** For tests: forget every entry. */
export function resetSheetHistory(): void {
  entries.splice(0);
  closing.clear();
  if (flush) clearTimeout(flush);
  flush = null;
  window.removeEventListener('popstate', onPopState);
  listening = false;
}
