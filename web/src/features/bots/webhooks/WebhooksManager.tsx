// A server's webhooks, for the whole server (every channel the person manages) or for one channel:
// the lead, the list in its states, the banners that stop every change until the list is read
// again, and the guide. The unsaved edit is reported to the hosting window, or gets its own bar.
import { useEffect, useMemo, useRef, useState } from 'react';
import { UnsavedBar } from '../../../kit/UnsavedBar';
import { useSession } from '../../../services/session/useSession';
import { ownPermissions } from '../../../shared/rank';
import { useApp } from '../../../store';
import { useLatest } from '../../../shared/useLatest';
import { botErrorText } from '../../chat';
import { useWebhooks } from './useWebhooks';
import { WebhookGuide } from './WebhookGuide';
import { WebhookItem } from './WebhookItem';
import { webhookDisplayName } from '../../../shared/webhookNames';
import { channelGroups, type WebhookChannel, type WebhookRow } from './webhookRules';
import '../portal/portal.css';
import './webhooks.css';

export interface WebhooksController {
  dirty: boolean;
  saving: boolean;
  busy: boolean;
  alarm: number;
  refusal: string | null;
  invalid: boolean;
  mayLeave: () => boolean;
  save: () => Promise<boolean>;
  reset: () => void;
}

type Common = { guildId: string; onDraftChange?: (controller: WebhooksController | null) => void };
export type WebhooksManagerProps =
  | (Common & { mode: 'guild'; rows: WebhookRow[] | null; onRowsChange?: (rows: WebhookRow[]) => void; createOnOpen?: boolean })
  | (Common & { mode: 'channel'; channelId: string; privateChannel: boolean });

const NO_CATEGORIES: never[] = [];

function useGuildChannels(guildId: string): { channels: WebhookChannel[]; categories: { id: string; name: string; position: number }[] } {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const guild = useApp((state) => (state.guild?.id === guildId ? state.guild : null));
  return useMemo(() => {
    if (!guild) return { channels: [], categories: NO_CATEGORIES };
    const base = ownPermissions(guild, me);
    const channels = guild.channels.map((channel) => ({ id: channel.id, name: channel.name, type: channel.type, categoryId: channel.categoryId ?? null, position: channel.position, mask: guild.channelPerms?.[channel.id] ?? base }));
    return { channels, categories: guild.categories };
  }, [guild, me]);
}

export function WebhooksManager(props: WebhooksManagerProps) {
  const { channels, categories } = useGuildChannels(props.guildId);
  const groups = useMemo(() => channelGroups(channels, categories), [channels, categories]);
  const own = props.mode === 'channel' ? (channels.find((channel) => channel.id === props.channelId) ?? { id: props.channelId, name: 'канал', type: 'text' as const, categoryId: null, position: 0, mask: 0 }) : null;
  const hooks = useWebhooks({
    mode: props.mode,
    guildId: props.guildId,
    channel: own,
    channels,
    groups: props.mode === 'channel' && own && !groups.some((group) => group.channels.some((channel) => channel.id === own.id)) ? [{ name: 'Канал', channels: [own] }] : groups,
    rows: props.mode === 'guild' ? props.rows : undefined,
    onRowsChange: props.mode === 'guild' ? props.onRowsChange : undefined,
  });
  const [alarm, setAlarm] = useState(0);

  const createOnOpen = props.mode === 'guild' && props.createOnOpen === true;
  const created = useRef(false);
  useEffect(() => {
    if (!createOnOpen || created.current || hooks.rows === null || hooks.running) return;
    created.current = true;
    void hooks.create();
  }, [createOnOpen, hooks]);

  const saving = hooks.running?.op === 'save';
  const onDraftChange = props.onDraftChange;
  const latest = useLatest({ hooks, saving });
  const { dirty, refusal, invalid } = hooks;
  const running = hooks.running !== null;
  useEffect(() => {
    onDraftChange?.({
      dirty,
      saving,
      busy: running,
      alarm,
      refusal,
      invalid,
      mayLeave: () => {
        if (!latest.current.hooks.dirty && !latest.current.saving) return true;
        setAlarm((count) => count + 1);
        return false;
      },
      save: () => latest.current.hooks.save(),
      reset: () => latest.current.hooks.reset(),
    });
  }, [onDraftChange, dirty, saving, running, alarm, refusal, invalid, latest]);
  useEffect(() => () => onDraftChange?.(null), [onDraftChange]);

  const rows = hooks.rows;
  const labels = rows ? rows.map((row) => `${webhookDisplayName(row.name)}|${row.channelName}|${row.createdAt}`) : [];
  const hiddenOf = (index: number) => {
    const same = labels.filter((label) => label === labels[index]);
    return same.length > 1 ? `, № ${labels.slice(0, index + 1).filter((label) => label === labels[index]).length} из ${same.length}` : null;
  };
  const refusalOfCreate = hooks.target && 'refusal' in hooks.target ? botErrorText(hooks.target.refusal) : null;
  const inChannel = props.mode === 'channel';
  const creating = hooks.running?.op === 'create';

  return (
    <section className="hooks" aria-busy={running}>
      <p className="hooks-lead">
        {inChannel ? 'Вебхук — ссылка, по которой внешний сервис присылает сообщения в этот канал: мониторинг, сборки, GitHub.' : 'Вебхук — ссылка, по которой внешний сервис присылает сообщения в канал сервера: мониторинг, сборки, GitHub.'}
        {inChannel && rows ? ` ${rows.length} из 10` : ''}
      </p>
      {inChannel && props.privateChannel ? <p className="hook-note">Канал закрыт: сообщения вебхука увидят только те, кому он открыт.</p> : null}
      {hooks.banner ? (
        <div className="hooks-banner" role="alert">
          <p>{botErrorText(hooks.banner === 'unknown' ? 'bot_outcome_unknown' : 'bot_webhooks_stale')}</p>
          <button type="button" className="dev-button" disabled={running} onClick={() => void hooks.load()}>
            Обновить список
          </button>
        </div>
      ) : null}
      <div className="hooks-create">
        <button type="button" className="dev-button primary" disabled={!rows || running || hooks.banner !== null || refusalOfCreate !== null} onClick={() => void hooks.create()}>
          {creating ? 'Создаю…' : 'Новый вебхук'}
        </button>
        {rows && refusalOfCreate ? <p className="hook-note">{refusalOfCreate}</p> : null}
        {hooks.refusal && !hooks.open ? <p className="hook-error">{hooks.refusal}</p> : null}
      </div>
      {rows === null && hooks.loadError === null ? (
        <div className="hooks-loading" role="status">
          <div className="hook-skeleton" />
          <div className="hook-skeleton" />
          <span className="sr-only">Загружаю вебхуки…</span>
        </div>
      ) : rows === null ? (
        <div className="hooks-failed" role="alert">
          <p>{hooks.loadError}</p>
          <button type="button" className="dev-button" disabled={running} onClick={() => void hooks.load()}>
            Повторить
          </button>
        </div>
      ) : rows.length === 0 ? (
        <div className="hooks-empty">
          <h3>Вебхуков пока нет</h3>
          <p>{`Создайте вебхук, скопируйте его ссылку и вставьте в сервис — мониторинг, сборки или GitHub начнут писать ${inChannel ? 'в этот канал' : 'в канал сервера'}.`}</p>
        </div>
      ) : (
        <ul className="hooks-list">
          {rows.map((row, index) => (
            <WebhookItem key={row.id} row={row} mode={props.mode} hidden={hiddenOf(index)} channel={channels.find((channel) => channel.id === row.channelId) ?? (own?.id === row.channelId ? own : undefined)} groups={groups} hooks={hooks} />
          ))}
        </ul>
      )}
      <WebhookGuide />
      {!onDraftChange ? <UnsavedBar open={hooks.dirty || saving} тревога={alarm} сохраняется={saving} отказ={hooks.refusal} saveDisabled={hooks.invalid || hooks.banner === 'unknown'} onReset={hooks.reset} onSave={() => void hooks.save()} /> : null}
    </section>
  );
}

export default WebhooksManager;
