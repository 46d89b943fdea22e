// The person's ticket list and the open thread, read on opening and on every `support:update`;
// a new reading aborts the previous one and a reading of another account is dropped.
import { useEffect, useState } from 'react';
import { createStore, useStore } from 'zustand';
import { запрос } from '../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../services/refusals/refusalTexts';
import { captureSessionOwner } from '../../services/session/useSession';
import * as store from '../../store';
import { readTicketPage, threadSchema, type Thread, type Ticket } from './supportWire';

const NOT_READ = 'Ответ поддержки не удалось прочитать. Повторите загрузку.';
const BAD_LIST = 'Сервер вернул неполный список. Повторите загрузку.';

interface ListState {
  rows: Ticket[] | null;
  cursor: string | null;
  error: string | null;
  olderError: string | null;
  loading: boolean;
}

/** Starts one reading: the earlier one is aborted, and the answer counts only for the same session. */
function begin(previous: AbortController | null): { controller: AbortController; current: () => boolean } {
  previous?.abort();
  const controller = new AbortController();
  const owner = captureSessionOwner();
  return { controller, current: () => !controller.signal.aborted && owner() };
}

export function createTicketList() {
  const shown = createStore<ListState>(() => ({ rows: null, cursor: null, error: null, olderError: null, loading: true }));
  let controller: AbortController | null = null;
  const load = async () => {
    const reading = begin(controller);
    controller = reading.controller;
    shown.setState({ loading: true });
    const outcome = await запрос('/api/support/tickets', { signal: reading.controller.signal });
    const body = outcome.ok ? await outcome.json() : null;
    if (!reading.current()) return;
    if (outcome.status === 0) return shown.setState({ loading: false, error: NOT_READ });
    const page = outcome.ok ? readTicketPage(body, null) : null;
    if (!page) {
      const dropped = outcome.status === 401 || outcome.status === 403;
      return shown.setState({ ...(dropped ? { rows: null, cursor: null } : {}), loading: false, error: outcome.ok ? BAD_LIST : текстНеЗагрузилось(outcome) });
    }
    shown.setState({ rows: page.rows, cursor: page.cursor, error: null, olderError: null, loading: false });
  };
  const loadOlder = async () => {
    const { cursor: sent, loading } = shown.getState();
    if (sent === null || loading) return;
    const reading = begin(controller);
    controller = reading.controller;
    const outcome = await запрос(`/api/support/tickets?cursor=${encodeURIComponent(sent)}`, { signal: reading.controller.signal });
    const body = outcome.ok ? await outcome.json() : null;
    if (!reading.current()) return;
    const page = outcome.ok ? readTicketPage(body, sent) : null;
    if (!page) return shown.setState({ olderError: outcome.status === 0 ? 'Не удалось прочитать более старые обращения. Повторите загрузку.' : `Не удалось загрузить более старые обращения. ${outcome.ok ? BAD_LIST : текстНеЗагрузилось(outcome)}` });
    const { rows, cursor } = shown.getState();
    if (cursor !== sent || rows === null) return;
    const known = new Set(rows.map((row) => row.id));
    shown.setState({ olderError: null, rows: [...rows, ...page.rows.filter((row) => !known.has(row.id))], cursor: page.cursor });
  };
  return { shown, load, loadOlder, stop: () => controller?.abort() };
}

export function useTicketList() {
  const version = store.useApp((state) => state.supportVersion);
  const [list] = useState(createTicketList);
  const state = useStore(list.shown);
  useEffect(() => {
    void list.load();
  }, [list, version]);
  useEffect(() => list.stop, [list]);
  return { ...state, reload: () => void list.load(), loadOlder: () => void list.loadOlder() };
}

interface ThreadState {
  data: Thread | null;
  error: string | null;
  loading: boolean;
}

export function createThread(id: string) {
  const shown = createStore<ThreadState>(() => ({ data: null, error: null, loading: true }));
  let controller: AbortController | null = null;
  const load = async () => {
    const reading = begin(controller);
    controller = reading.controller;
    shown.setState({ loading: true });
    const outcome = await запрос(`/api/support/tickets/${encodeURIComponent(id)}`, { signal: reading.controller.signal });
    const body = outcome.ok ? await outcome.json() : null;
    if (!reading.current()) return;
    const parsed = outcome.ok ? threadSchema.safeParse(body) : null;
    if (!parsed?.success || parsed.data.ticket.id !== id) {
      const dropped = outcome.status === 401 || outcome.status === 403 || outcome.status === 404;
      return shown.setState({ ...(dropped ? { data: null } : {}), loading: false, error: outcome.status === 0 ? NOT_READ : outcome.ok ? 'Сервер вернул неполную переписку.' : текстНеЗагрузилось(outcome) });
    }
    shown.setState({ data: parsed.data, error: null, loading: false });
    void store.loadSupportUnread();
  };
  return { shown, load, stop: () => controller?.abort() };
}

/** The thread of one ticket; the caller keys it by the ticket, so another ticket starts afresh. */
export function useThread(id: string) {
  const version = store.useApp((state) => state.supportVersion);
  const [thread] = useState(() => createThread(id));
  const state = useStore(thread.shown);
  useEffect(() => {
    void thread.load();
  }, [thread, version]);
  useEffect(() => thread.stop, [thread]);
  return { ...state, reload: () => void thread.load() };
}
