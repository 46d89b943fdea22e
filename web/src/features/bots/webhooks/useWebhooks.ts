// The webhook list and its operations, one at a time: the rows, the hourly counts beside them, the
// addresses learnt in this session, the banners of an unknown outcome or a stale list, and the one
// open edit, rebased on every load.
import { useCallback, useEffect, useRef, useState } from 'react';
import { captureSessionOwner } from '../../../services/session/useSession';
import { UPLOAD_PATH } from '../../../shared/wire/common';
import { isUploadFail, uploadImage, uploadRefusalText } from '../../../store';
import { notice } from '../../../kit/notice';
import { resolveApiUrl } from '../../../services/api/serviceOrigins';
import { useLatest } from '../../../shared/useLatest';
import type { CreatedWebhook } from '../../../shared/wire/bots';
import { BotPortalError, botError, botErrorText } from '../../chat';
import { iconFileRefusal } from '../portal/IconPicker';
import { changeWebhook, createWebhook, deleteWebhook, loadChannelWebhooks, loadIntegrations, revealWebhook, rotateWebhook, sendWebhookCheck } from './webhookRequests';
import { creationTarget, newestFirst, rowOfChannel, rowsOfIntegrations, type ChannelGroup, type WebhookChannel, type WebhookRow } from './webhookRules';
import { nextWebhookName, webhookDisplayName } from '../../../shared/webhookNames';

export type Operation = 'load' | 'create' | 'copy' | 'test' | 'rotate' | 'delete' | 'upload' | 'save';
export type Banner = 'unknown' | 'stale' | null;
export interface Draft {
  name: string;
  channelId: string;
  icon: string | null;
}
const draftOf = (row: WebhookRow): Draft => ({ name: row.name, channelId: row.channelId, icon: row.icon });
const FIELDS = ['name', 'channelId', 'icon'] as const;

export interface WebhooksSetup {
  mode: 'guild' | 'channel';
  guildId: string;
  channel: WebhookChannel | null;
  channels: readonly WebhookChannel[];
  groups: readonly ChannelGroup[];
  rows?: WebhookRow[] | null;
  onRowsChange?: (rows: WebhookRow[]) => void;
}

const PLACE = 'Вебхуки';
const channelLabel = (channel: WebhookChannel | undefined, fallback: string) => (channel ? (channel.type === 'text' ? `#${channel.name}` : channel.name) : fallback);
const mayHaveHappened = (failure: unknown) => failure instanceof BotPortalError && (failure.uncertain || failure.status >= 500 || failure.code === 'bot_outcome_unknown');
const textOf = (failure: unknown) => (failure instanceof BotPortalError ? failure.message : botErrorText('bot_invalid_response'));

export function useWebhooks(setup: WebhooksSetup) {
  const { mode, guildId, channel, channels, groups } = setup;
  const [rows, setRowsState] = useState<WebhookRow[] | null>(mode === 'guild' && setup.rows ? newestFirst(setup.rows) : null);
  const [counts, setCounts] = useState<Record<string, number>>({});
  const [loadError, setLoadError] = useState<string | null>(null);
  const [banner, setBanner] = useState<Banner>(null);
  const [running, setRunning] = useState<{ op: Operation; id: string | null } | null>(null);
  const [rowError, setRowError] = useState<{ id: string; text: string } | null>(null);
  const [refusal, setRefusal] = useState<string | null>(null);
  const [open, setOpen] = useState<{ id: string; base: Draft; draft: Draft } | null>(null);
  const [copied, setCopied] = useState<string | null>(null);
  const [manualCopy, setManualCopy] = useState<{ id: string; address: string } | null>(null);
  const held = useRef(new Map<string, { version: number; path: string }>());
  const busy = useRef(false);
  const alive = useRef(true);
  const onRowsChange = useLatest(setup.onRowsChange);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  // Every change of the rows goes through `setRows`, which keeps this current for running tasks.
  const rowsRef = useRef(rows);
  const channelOf = useCallback((id: string) => channels.find((item) => item.id === id), [channels]);
  const setRows = useCallback((next: WebhookRow[]) => {
    const sorted = newestFirst(next);
    rowsRef.current = sorted;
    setRowsState(sorted);
    onRowsChange.current?.(sorted);
    setOpen((edit) => {
      const row = edit && sorted.find((item) => item.id === edit.id);
      if (!edit || !row) return null;
      const fresh = draftOf(row);
      const draft = { ...fresh };
      for (const field of FIELDS) if (edit.draft[field] !== edit.base[field]) Object.assign(draft, { [field]: edit.draft[field] });
      return { id: edit.id, base: fresh, draft };
    });
  }, [onRowsChange]);

  const run = useCallback(
    async (op: Operation, id: string | null, task: () => Promise<void>): Promise<boolean> => {
      if (busy.current || (banner === 'unknown' && op !== 'load')) return false;
      busy.current = true;
      setRunning({ op, id });
      setRowError(null);
      if (op === 'save') setRefusal(null);
      try {
        await task();
        return true;
      } catch (failure) {
        if (!alive.current) return false;
        const text = textOf(failure);
        const changing = op === 'create' || op === 'save' || op === 'rotate' || op === 'delete';
        const code = failure instanceof BotPortalError ? failure.code : '';
        if (changing && mayHaveHappened(failure)) {
          // The banner says it; the same words beside it would only repeat them.
          setBanner('unknown');
          return false;
        }
        if (code === 'bot_not_found' || (code === 'bot_conflict' && op !== 'rotate')) setBanner('stale');
        if (op === 'load') setLoadError(text);
        else if (op === 'save') setRefusal(text);
        else if (id) setRowError({ id, text });
        else setRefusal(text);
        return false;
      } finally {
        busy.current = false;
        if (alive.current) setRunning(null);
      }
    },
    [banner],
  );

  const readChannel = useCallback(
    async (channelId: string) => {
      const list = await loadChannelWebhooks(guildId, channelId);
      const name = channelOf(channelId)?.name ?? 'канал';
      const living = list.filter((hook) => hook.deletedAt === null && hook.revokedAt === null);
      setCounts((before) => ({ ...before, ...Object.fromEntries(living.map((hook) => [hook.id, hook.messagesSent])) }));
      return living.map((hook) => rowOfChannel(hook, channelId, name));
    },
    [guildId, channelOf],
  );

  const load = useCallback(
    () =>
      run('load', null, async () => {
        if (mode === 'channel' && channel) {
          setRows(await readChannel(channel.id));
        } else {
          const data = await loadIntegrations(guildId);
          if (data.webhooks === null) throw new BotPortalError('bot_forbidden', botErrorText('bot_forbidden'), 403);
          setRows(rowsOfIntegrations(data.webhooks));
        }
        setLoadError(null);
        setBanner(null);
      }),
    [run, mode, channel, guildId, readChannel, setRows],
  );

  const loadFirst = useRef(rows === null);
  useEffect(() => {
    if (!loadFirst.current) return;
    loadFirst.current = false;
    // The first load only, once mounted; later loads are the person's.
    void Promise.resolve().then(load);
  }, [load]);

  const target = rows ? creationTarget(mode, groups, rows, channel) : null;

  const create = () =>
    run('create', null, async () => {
      if (!rows || !target || 'refusal' in target) return;
      const name = nextWebhookName(rows.map((row) => row.name));
      const made: CreatedWebhook = await createWebhook(guildId, target.channel.id, name);
      if (made.webhookPath) held.current.set(made.id, { version: made.tokenVersion, path: made.webhookPath });
      notice(`Вебхук «${webhookDisplayName(made.name)}» создан`, PLACE, 'успех');
      let fresh: WebhookRow[] = [];
      try {
        fresh = await readChannel(target.channel.id);
      } catch {
        fresh = [];
      }
      let row = fresh.find((item) => item.id === made.id);
      if (!row) {
        setBanner('stale');
        setRefusal(botErrorText('bot_not_found'));
        row = { id: made.id, serviceId: made.serviceId ?? '', name: made.name, icon: made.icon, channelId: target.channel.id, channelName: target.channel.name, createdBy: null, createdByName: null, createdAt: new Date().toISOString(), lastUsedAt: null, tokenActive: made.token !== null, tokenVersion: made.tokenVersion, urlStored: made.token !== null, disabled: false };
      }
      const others = (rowsRef.current ?? []).filter((item) => item.id !== made.id && !fresh.some((one) => one.id === item.id));
      setRows([row, ...fresh.filter((item) => item.id !== made.id), ...others]);
      setOpen({ id: row.id, base: draftOf(row), draft: draftOf(row) });
    });
  const patchRow = (id: string, change: Partial<WebhookRow>) => setRows((rowsRef.current ?? []).map((row) => (row.id === id ? { ...row, ...change } : row)));

  /** The row's current address, learnt from the service or from this session; null (with the row's
   * note) when the service cannot show it. */
  const addressOf = async (row: WebhookRow): Promise<string | null> => {
    try {
      const revealed = await revealWebhook(guildId, row.channelId, row.id);
      if (revealed.tokenVersion !== row.tokenVersion) patchRow(row.id, { tokenVersion: revealed.tokenVersion });
      return revealed.webhookPath;
    } catch (failure) {
      const kept = held.current.get(row.id);
      if (failure instanceof BotPortalError && failure.status === 404 && kept && kept.version === row.tokenVersion) return kept.path;
      if (failure instanceof BotPortalError && failure.code === 'bot_webhook_url_not_stored') {
        patchRow(row.id, { urlStored: false });
        setRowError({ id: row.id, text: botErrorText('bot_webhook_url_not_stored') });
        return null;
      }
      throw failure;
    }
  };

  const copy = (row: WebhookRow) =>
    run('copy', row.id, async () => {
      const path = await addressOf(row);
      if (path === null) return;
      const address = new URL(resolveApiUrl(path), window.location.href).href;
      try {
        if (!navigator.clipboard) throw new Error('no clipboard');
        await navigator.clipboard.writeText(address);
        setCopied(row.id);
        setManualCopy(null);
        setTimeout(() => alive.current && setCopied((id) => (id === row.id ? null : id)), 2000);
      } catch {
        setManualCopy({ id: row.id, address });
      }
    });

  const test = (row: WebhookRow) =>
    run('test', row.id, async () => {
      const path = await addressOf(row);
      if (path === null) return;
      const channelId = await sendWebhookCheck(path, webhookDisplayName(row.name));
      patchRow(row.id, { lastUsedAt: new Date().toISOString() });
      setCounts((before) => ({ ...before, [row.id]: (before[row.id] ?? 0) + 1 }));
      notice(`Проверка отправлена в ${channelLabel(channelOf(channelId), row.channelName)}`, PLACE, 'успех');
    });

  const rotate = (row: WebhookRow) =>
    run('rotate', row.id, async () => {
      try {
        const rotated = await rotateWebhook(guildId, row.channelId, row.id, row.tokenVersion);
        if (rotated.webhookPath) held.current.set(row.id, { version: rotated.tokenVersion, path: rotated.webhookPath });
        patchRow(row.id, { tokenVersion: rotated.tokenVersion, tokenActive: true, urlStored: rotated.token !== null || row.urlStored });
        notice('Ссылка сменена — скопируйте новую и вставьте в сервис', PLACE, 'успех');
      } catch (failure) {
        if (failure instanceof BotPortalError && failure.code === 'bot_conflict') {
          const fresh = await readChannel(row.channelId).catch(() => null);
          if (fresh) setRows([...fresh, ...(rowsRef.current ?? []).filter((item) => item.channelId !== row.channelId)]);
        }
        throw failure;
      }
    });

  const remove = (row: WebhookRow) =>
    run('delete', row.id, async () => {
      await deleteWebhook(guildId, row.channelId, row.id);
      setRows((rowsRef.current ?? []).filter((item) => item.id !== row.id));
      notice(`Вебхук «${webhookDisplayName(row.name)}» удалён`, PLACE, 'успех');
    });

  /** Uploads the picked picture and makes it the draft's icon; a reset or another row drops it. */
  const uploading = useRef<AbortController | null>(null);
  const cancelUpload = () => {
    uploading.current?.abort();
    uploading.current = null;
  };
  const uploadIcon = (row: WebhookRow, file: File) => {
    const refusal = iconFileRefusal(file);
    if (refusal) {
      setRowError({ id: row.id, text: refusal });
      return Promise.resolve(false);
    }
    return run('upload', row.id, async () => {
      const controller = new AbortController();
      uploading.current = controller;
      const current = captureSessionOwner();
      try {
        const answer = await uploadImage(file, 'лицо', undefined, current, controller.signal);
        if (controller.signal.aborted || !current() || !alive.current) return;
        if (isUploadFail(answer)) throw new BotPortalError('', uploadRefusalText(answer, false));
        if (typeof answer.url !== 'string' || !UPLOAD_PATH.test(answer.url)) throw botError('bot_invalid_response', true);
        const url = answer.url;
        setOpen((edit) => (edit && edit.id === row.id ? { ...edit, draft: { ...edit.draft, icon: url } } : edit));
      } finally {
        if (uploading.current === controller) uploading.current = null;
      }
    });
  };

  const dirty = !!open && FIELDS.some((field) => open.draft[field] !== open.base[field]);
  const invalid = !!open && open.draft.name.trim() === '';

  const save = async (): Promise<boolean> => {
    const edit = open;
    const row = edit && rowsRef.current?.find((item) => item.id === edit.id);
    if (!edit || !row) return false;
    if (edit.draft.name.trim() === '') {
      setRefusal(botErrorText('bot_webhook_name_empty'));
      return false;
    }
    return run('save', row.id, async () => {
      const fields: { name?: string; channelId?: string; icon?: string | null } = {};
      if (edit.draft.name !== edit.base.name) fields.name = edit.draft.name.trim();
      if (edit.draft.channelId !== edit.base.channelId) fields.channelId = edit.draft.channelId;
      if (edit.draft.icon !== edit.base.icon) fields.icon = edit.draft.icon;
      const changed = await changeWebhook(guildId, row.channelId, row.id, fields);
      const next = { ...row, name: changed.name, channelId: changed.channelId, channelName: changed.channelName, icon: changed.icon };
      if (mode === 'channel' && channel && changed.channelId !== channel.id) {
        setRows((rowsRef.current ?? []).filter((item) => item.id !== row.id));
        notice(`Вебхук «${webhookDisplayName(changed.name)}» перенесён в ${channelLabel(channelOf(changed.channelId), changed.channelName)}`, PLACE, 'успех');
        return;
      }
      setRows((rowsRef.current ?? []).map((item) => (item.id === row.id ? next : item)));
      setOpen({ id: row.id, base: draftOf(next), draft: draftOf(next) });
    });
  };
  const reset = () => {
    cancelUpload();
    setRefusal(null);
    setOpen((edit) => edit && { ...edit, draft: edit.base });
  };
  const openRow = (row: WebhookRow | null) => {
    cancelUpload();
    setOpen(row ? { id: row.id, base: draftOf(row), draft: draftOf(row) } : null);
  };
  const editDraft = (change: Partial<Draft>) => setOpen((edit) => edit && { ...edit, draft: { ...edit.draft, ...change } });

  return { rows, counts, loadError, banner, running, rowError, refusal, open, copied, manualCopy, target, dirty, invalid, load, create, copy, test, rotate, remove, save, reset, openRow, editDraft, uploadIcon };
}
