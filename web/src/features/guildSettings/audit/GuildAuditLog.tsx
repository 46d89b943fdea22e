// The server's audit log: who did what in the last 90 days, newest first, one sentence an entry,
// with filters by action and by actor and a cursor for older pages. Long logs are windowed.
import { ShieldCheck, X } from '@phosphor-icons/react';
import { useVirtualizer } from '@tanstack/react-virtual';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { Avatar } from '../../../kit/Avatar';
import { SelectBox, type SelectGroup } from '../../../kit/SelectBox';
import { запрос } from '../../../services/api/apiClient';
import { useSession } from '../../../services/session/useSession';
import { фразаЖурнала } from '../../../shared/logSentences';
import { relativeTime } from '../../../shared/text';
import { безЦели, ГРУППЫ_ЖУРНАЛА, ДЕЙСТВИЯ_ЖУРНАЛА, ОПИСАНИЯ_ДЕЙСТВИЙ, этоЗаслон } from '../../../shared/vocabularies';
import { useApp } from '../../../store';
import { createAuditLoader, type AuditFilters } from './auditLoader';
import { metaText, type AuditEntry } from './auditPage';
import './audit.css';

const ALL = '';
const ROW_GUESS = 56;
const WINDOWED_FROM = 60;

export const ACTION_OPTIONS: SelectGroup[] = [
  { группа: 'Всё', пункты: [{ value: ALL, label: 'Все действия' }] },
  ...ГРУППЫ_ЖУРНАЛА.map((group) => ({
    группа: group,
    пункты: ДЕЙСТВИЯ_ЖУРНАЛА.filter((key) => ОПИСАНИЯ_ДЕЙСТВИЙ[key].группа === group).map((key) => ({ value: key, label: ОПИСАНИЯ_ДЕЙСТВИЙ[key].подпись })),
  })),
];

type NameOf = (id: string | null) => string | null;

function useNames(): { nameOf: NameOf; avatarOf: (id: string) => { src: string | null; frame: string | null } } {
  const members = useApp((state) => state.guild?.members);
  return useMemo(() => {
    const byId = new Map((members ?? []).map((member) => [member.steamId64, member]));
    return {
      nameOf: (id) => {
        const member = id ? byId.get(id) : undefined;
        return member ? (member.nickname || member.name) : null;
      },
      avatarOf: (id) => {
        const member = byId.get(id);
        return { src: member?.avatar ?? null, frame: typeof member?.frame === 'string' ? member.frame : null };
      },
    };
  }, [members]);
}

/** The sentence of an entry: actor, verb and target. */
export function sentenceOf(entry: AuditEntry, nameOf: NameOf): { actor: string; verb: string; target: string | null } {
  const targetName =
    entry.action === 'reaction:remove' && entry.targetType === 'thread' && metaText(entry, 'reactionTargetId')
      ? (nameOf(metaText(entry, 'reactionTargetId')) ?? metaText(entry, 'reactionTargetName'))
      : entry.targetType === 'user'
        ? (nameOf(entry.targetId) ?? entry.targetName)
        : entry.targetName;
  const count = Number(entry.metadata?.count);
  const fields = metaText(entry, 'fieldsLabel');
  const sentence = фразаЖурнала(entry.action, targetName, {
    роль: metaText(entry, 'roleName') ?? undefined,
    канал: metaText(entry, 'channelName') ?? metaText(entry, 'channel') ?? undefined,
    сколько: Number.isFinite(count) && count > 0 ? count : undefined,
    поля: fields ? [fields] : undefined,
    emoji: metaText(entry, 'emoji') ?? undefined,
    aggregated: entry.metadata?.aggregated === true,
  });
  const actor = этоЗаслон(entry.action) ? entry.actorName : (nameOf(entry.actorId) ?? entry.actorName);
  return { actor, verb: sentence.глагол, target: безЦели(entry.action) ? null : sentence.цель };
}

function EntryRow({ entry, names, onActor }: { entry: AuditEntry; names: ReturnType<typeof useNames>; onActor: (id: string, name: string) => void }) {
  const [open, setOpen] = useState(false);
  const guard = этоЗаслон(entry.action);
  const { actor, verb, target } = sentenceOf(entry, names.nameOf);
  const look = names.avatarOf(entry.actorId);
  const details: [string, string | null][] = [
    ['Действие', ОПИСАНИЯ_ДЕЙСТВИЙ[entry.action]?.подпись ?? entry.action],
    ['Когда', relativeTime.absolute(entry.createdAt)],
    ['Объект', target],
    ['Причина', entry.reason],
    ['Изменено', metaText(entry, 'fieldsLabel')],
    ['Роль', metaText(entry, 'roleName')],
    ['Канал', metaText(entry, 'channelName') ?? metaText(entry, 'channel')],
    ['Количество', metaText(entry, 'count')],
  ];
  return (
    <div className="audit-entry" data-tone={ОПИСАНИЯ_ДЕЙСТВИЙ[entry.action]?.тон}>
      <button type="button" className="audit-line" aria-expanded={open} onClick={() => setOpen(!open)}>
        {guard ? (
          <span className="audit-guard" aria-hidden="true">
            <ShieldCheck size={20} weight="fill" />
          </span>
        ) : (
          <Avatar name={actor} seed={entry.actorId} src={look.src} size={32} рамка={look.frame} />
        )}
        <span className="audit-text">
          <strong>{actor}</strong> {verb}
          {target ? (
            <>
              {' '}
              <strong>{target}</strong>
            </>
          ) : null}
        </span>
        <time className="audit-time" dateTime={entry.createdAt} data-tip={relativeTime.absolute(entry.createdAt)}>
          {relativeTime.relative(entry.createdAt)}
        </time>
      </button>
      {open ? (
        <div className="audit-details">
          <dl>
            {details
              .filter(([, value]) => value !== null && value !== '')
              .map(([label, value]) => (
                <div key={label}>
                  <dt>{label}</dt>
                  <dd>{value}</dd>
                </div>
              ))}
          </dl>
          {guard ? null : (
            <button type="button" className="gs-button" onClick={() => onActor(entry.actorId, actor)}>
              Только действия: {actor}
            </button>
          )}
        </div>
      ) : null}
    </div>
  );
}

export function GuildAuditLog({ guildId }: { guildId: string }) {
  const me = useSession((state) => state.user?.steamId64 ?? null);
  const openGuild = useApp((state) => state.guild?.id ?? null);
  const [loader] = useState(() => createAuditLoader(guildId, запрос));
  const view = useStore(loader);
  const [filters, setFilters] = useState<AuditFilters & { actorName: string | null }>({ action: null, actor: null, actorName: null });
  const [startedFor] = useState({ me, guildId });
  const retired = me !== startedFor.me || openGuild !== guildId;
  const names = useNames();
  const chip = useRef<HTMLButtonElement>(null);
  const actionBox = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const [focusAfter, setFocusAfter] = useState<'chip' | 'action' | null>(null);
  const list = useRef<HTMLDivElement>(null);
  const [margin, setMargin] = useState(0);
  const pageScroller = () => scroller.current?.closest<HTMLElement>('.settings-page') ?? null;
  useLayoutEffect(() => {
    const outer = pageScroller();
    if (!list.current || !outer) return;
    setMargin(list.current.getBoundingClientRect().top - outer.getBoundingClientRect().top + outer.scrollTop);
  });

  useEffect(() => {
    if (retired) return loader.retire();
    void loader.first({ action: filters.action, actor: filters.actor });
  }, [loader, retired, filters.action, filters.actor]);
  useEffect(() => () => loader.retire(), [loader]);
  useEffect(() => {
    if (focusAfter === 'chip') chip.current?.focus();
    if (focusAfter === 'action') actionBox.current?.querySelector<HTMLElement>('button')?.focus();
  }, [focusAfter, filters.actor]);

  const virtualizer = useVirtualizer({
    count: view.entries.length,
    getScrollElement: pageScroller,
    scrollMargin: margin,
    estimateSize: () => ROW_GUESS,
    getItemKey: (index) => view.entries[index].id,
    overscan: 8,
    enabled: view.entries.length > WINDOWED_FROM,
  });

  if (retired) return <p className="gs-alert">Контекст журнала изменился. Откройте журнал сервера заново.</p>;
  const filtered = filters.action !== null || filters.actor !== null;
  const setActor = (actor: string | null, actorName: string | null) => {
    setFilters((now) => ({ ...now, actor, actorName }));
    setFocusAfter(actor ? 'chip' : 'action');
  };

  return (
    <div className="audit" ref={scroller}>
      <header className="audit-head">
        <div>
          <h2>Журнал аудита</h2>
          <p className="set-hint">Действия за последние 90 дней</p>
        </div>
        <div className="audit-filters">
          <div ref={actionBox} data-настройка="Фильтр по действиям">
            <SelectBox label="Фильтр по действиям" value={filters.action ?? ALL} options={ACTION_OPTIONS} onChange={(value) => setFilters((now) => ({ ...now, action: value === ALL ? null : value }))} />
          </div>
          {filters.actor ? (
            <button ref={chip} type="button" className="audit-chip" data-tip={`Показаны только действия: ${filters.actorName}. Нажмите, чтобы снять`} onClick={() => setActor(null, null)}>
              {filters.actorName} <X size={12} aria-hidden="true" />
            </button>
          ) : null}
        </div>
      </header>
      {view.loading ? (
        <p className="set-hint" role="status">
          Загружаем журнал…
        </p>
      ) : view.error && view.entries.length === 0 ? (
        <div className="gs-alert" role="alert">
          <p>
            <strong>Журнал не загрузился.</strong> Это не значит, что записей нет, — ответа не пришло. {view.error}
          </p>
          <button type="button" className="gs-button" onClick={() => void loader.first({ action: filters.action, actor: filters.actor })}>
            Повторить
          </button>
        </div>
      ) : view.entries.length === 0 ? (
        filtered ? (
          <div className="audit-empty">
            <p>
              <strong>Под этим отбором записей нет.</strong>
            </p>
            <p className="set-hint">Записи могли быть раньше: журнал хранится 90 дней. Снимите отбор, чтобы увидеть всё.</p>
            <button type="button" className="gs-button" onClick={() => setFilters({ action: null, actor: null, actorName: null })}>
              Показать все
            </button>
          </div>
        ) : (
          <div className="audit-empty">
            <p>
              <strong>Пока ничего не происходило.</strong>
            </p>
            <p className="set-hint">Сюда попадают баны, кики, тайм-ауты, удаления каналов, ролей и эмодзи, а также срабатывания защиты. Хранится 90 дней.</p>
          </div>
        )
      ) : (
        view.entries.length <= WINDOWED_FROM ? (
          <div className="audit-list plain" role="list">
            {view.entries.map((entry) => (
              <div key={entry.id} role="listitem" className="audit-row">
                <EntryRow entry={entry} names={names} onActor={(id, name) => setActor(id, name)} />
              </div>
            ))}
          </div>
        ) : (
        <div ref={list} className="audit-list" role="list" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => (
            <div key={item.key} ref={virtualizer.measureElement} data-index={item.index} role="listitem" className="audit-slot" style={{ transform: `translateY(${item.start - margin}px)` }}>
              <EntryRow entry={view.entries[item.index]} names={names} onActor={(id, name) => setActor(id, name)} />
            </div>
          ))}
        </div>
        )
      )}
      {view.moreError ? <p className="gs-alert">Продолжение не загрузилось. Показанное выше — на месте. {view.moreError}</p> : null}
      {view.next && !view.loading ? (
        <button type="button" className="gs-button audit-more" disabled={view.loadingMore} onClick={() => void loader.more()}>
          {view.loadingMore ? 'Загружаю…' : view.moreError ? 'Попробовать снова' : 'Показать ещё'}
        </button>
      ) : null}
    </div>
  );
}
