// "Переслать": one message to up to five conversations, groups, people and channels at once, with an
// optional comment. A target whose send could not be confirmed is locked for this window, so the
// message is never sent to it twice.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { запрос } from '../../api/apiClient';
import { Modal } from '../../kit/Modal';
import { ПЕРЕСЫЛКА_ЗА_РАЗ } from '../../shared/messages';
import { склонение } from '../../shared/text';
import { текстНеЗагрузилось } from '../../refusals/refusalTexts';
import { useSession, captureSessionOwner } from '../../session/useSession';
import * as store from '../../store';
import type { Message } from '../../store';
import { forwardOptions, matchesSearch, readForwardTargets, type ForwardOption, type ForwardTargets } from './forwardTargets';
import './forward.css';

const COMMENT_MAX = 2000;
const CACHE_MS = 60_000;
const UNCONFIRMED = 'отправка не подтверждена. Проверьте переписку перед новой отправкой';

// The targets answer, kept a minute per account.
const cache = new Map<string, { at: number; targets: ForwardTargets }>();

type Load = { state: 'loading' } | { state: 'failed'; text: string } | { state: 'ready'; targets: ForwardTargets };

function useTargets(account: string | null, attempt: number): Load {
  const [load, setLoad] = useState<Load>({ state: 'loading' });
  useEffect(() => {
    const kept = account ? cache.get(account) : undefined;
    if (kept && Date.now() - kept.at < CACHE_MS) {
      queueMicrotask(() => setLoad({ state: 'ready', targets: kept.targets }));
      return;
    }
    let live = true;
    void запрос('/api/me/forward-targets?v=2').then(async (outcome) => {
      if (!live) return;
      if (!outcome.ok) return setLoad({ state: 'failed', text: текстНеЗагрузилось(outcome) });
      const targets = readForwardTargets(await outcome.json());
      if (!live) return;
      if (!targets) return setLoad({ state: 'failed', text: 'Не удалось получить список каналов. Повторите загрузку.' });
      if (account) cache.set(account, { at: Date.now(), targets });
      setLoad({ state: 'ready', targets });
    });
    return () => {
      live = false;
    };
  }, [account, attempt]);
  return load;
}

function useOptions(message: Message, load: Load): { options: ForwardOption[]; sourceNsfw: boolean } {
  const dms = store.useApp((state) => state.dms);
  const friends = store.useApp((state) => state.friends);
  const guild = store.useApp((state) => state.guild);
  const me = useSession((state) => state.user?.steamId64);
  const targets = load.state === 'ready' ? load.targets : null;
  const sourceNsfw = targets?.channels.find((channel) => channel.id === message.channelId)?.nsfw === true || guild?.channels.find((channel) => channel.id === message.channelId)?.nsfw === true;
  // The order is taken once the channels are in, so rows do not move while the user picks.
  const [frozen, setFrozen] = useState<ForwardOption[] | null>(null);
  const built = useMemo(() => {
    const conversations = dms.map((dm) => {
      const others = dm.members.filter((member) => member.steamId64 !== me);
      return {
        id: dm.id,
        type: dm.type,
        label: dm.name || others.map((member) => member.nickname || member.name).join(', ') || 'Переписка',
        memberCount: dm.members.length,
        handle: others[0]?.name ?? '',
        otherId: dm.type === 'dm' ? (others[0]?.steamId64 ?? null) : null,
        freshness: dm.lastMessage?.createdAt ?? dm.createdAt ?? '',
      };
    });
    const people = friends
      .map((raw) => raw as { steamId64?: unknown; id?: unknown; name?: unknown; username?: unknown })
      .map((raw) => ({ id: String(raw.steamId64 ?? raw.id ?? ''), name: String(raw.name ?? ''), handle: typeof raw.username === 'string' ? `@${raw.username}` : '' }))
      .filter((friend) => friend.id && friend.name);
    return forwardOptions({ sourceChannelId: message.channelId, sourceNsfw, currentGuildId: guild?.id ?? null, conversations, friends: people, targets });
  }, [dms, friends, guild?.id, me, message.channelId, sourceNsfw, targets]);
  if (targets && frozen === null) setFrozen(built);
  return { options: frozen ?? built, sourceNsfw };
}

interface Outcome {
  ok: boolean;
  reason?: string;
  unconfirmed?: boolean;
}

function preview(message: Message): string {
  if (message.content) return message.content.slice(0, 300);
  if (message.sticker && 'name' in message.sticker) return message.sticker.name;
  if (message.gif) return 'GIF';
  const count = message.attachments?.length ?? 0;
  return count > 0 ? `${count} ${склонение(count, ['вложение', 'вложения', 'вложений'])}` : '';
}

const forwardedText = (names: string[]): string => {
  if (names.length === 1) return 'Переслано';
  const shown = names.slice(0, 3).join(', ');
  return `Переслано ${names.length} адресатам: ${shown}${names.length > 3 ? ` и ещё ${names.length - 3}` : ''}`;
};

export function ForwardModal({ message, onClose }: { message: Message; onClose: () => void }) {
  const account = useSession((state) => state.user?.steamId64 ?? null);
  const [attempt, setAttempt] = useState(0);
  const load = useTargets(account, attempt);
  const { options, sourceNsfw } = useOptions(message, load);
  const [search, setSearch] = useState('');
  const [active, setActive] = useState(0);
  const [picked, setPicked] = useState<string[]>([]);
  const [comment, setComment] = useState('');
  const [sending, setSending] = useState(false);
  const [results, setResults] = useState<Record<string, Outcome>>({});
  const list = useRef<HTMLDivElement>(null);
  const shown = options.filter((option) => matchesSearch(option, search));
  const locked = (key: string) => results[key]?.unconfirmed === true;

  const toggle = (option: ForwardOption) => {
    if (locked(option.key)) return;
    if (picked.includes(option.key)) return setPicked(picked.filter((key) => key !== option.key));
    if (picked.length >= ПЕРЕСЫЛКА_ЗА_РАЗ) {
      store.showToast({
        id: 'forward-cap',
        authorName: `Больше ${ПЕРЕСЫЛКА_ЗА_РАЗ} за раз нельзя`,
        preview: `Одну пересылку можно отправить ${ПЕРЕСЫЛКА_ЗА_РАЗ} адресатам сразу. Отправьте этим — и выберите следующих.`,
      });
      return;
    }
    setPicked([...picked, option.key]);
  };

  const send = async () => {
    const chosen = options.filter((option) => picked.includes(option.key) && !locked(option.key));
    if (chosen.length === 0 || sending) return;
    setSending(true);
    const owner = captureSessionOwner();
    const settled = await Promise.all(
      chosen.map(async (option): Promise<[string, Outcome]> => {
        const channelId = option.kind === 'person' ? await store.ensureDm(option.id) : option.id;
        if (!channelId) return [option.key, { ok: false, reason: 'не удалось открыть переписку. Повторите отправку' }];
        const result = await store.forwardMessage(message, channelId, comment);
        if (result.ок) return [option.key, { ok: true }];
        const unconfirmed = result.почему === 'сервер не ответил';
        return [option.key, { ok: false, unconfirmed, reason: unconfirmed ? UNCONFIRMED : (result.почему ?? 'не отправлено') }];
      }),
    );
    if (!owner()) return;
    setSending(false);
    const next = { ...results, ...Object.fromEntries(settled) };
    setResults(next);
    const failed = settled.filter(([, outcome]) => !outcome.ok).map(([key]) => key);
    if (failed.length === 0) {
      store.showToast({ id: `forwarded-${message.id}`, authorName: forwardedText(chosen.map((option) => option.label)), preview: '' });
      onClose();
      return;
    }
    setPicked(failed);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (shown.length === 0) return;
      const next = (active + (event.key === 'ArrowDown' ? 1 : -1) + shown.length) % shown.length;
      setActive(next);
      list.current?.querySelectorAll('[role="option"]')[next]?.scrollIntoView({ block: 'nearest' });
    } else if (event.key === 'Enter') {
      event.preventDefault();
      if (search.trim() && shown[active]) toggle(shown[active]);
      else if (!search.trim() && picked.length > 0) void send();
      else if (shown[active]) toggle(shown[active]);
    }
  };

  const failures = Object.entries(results).filter(([key, outcome]) => !outcome.ok && picked.includes(key));
  const unconfirmedAny = failures.some(([, outcome]) => outcome.unconfirmed);
  const nameOf = (key: string) => options.find((option) => option.key === key)?.label ?? '';
  return (
    <Modal
      title="Переслать"
      подпись="Выберите, где вы хотите поделиться этим сообщением."
      onClose={onClose}
      className="forward-modal"
      footer={
        <div className="forward-foot">
          <p className="forward-preview">{preview(message)}</p>
          {failures.length > 0 ? (
            <div className="forward-failure" role="alert">
              <strong>{unconfirmedAny ? 'Отправка не подтверждена. Проверьте переписку перед новой отправкой.' : 'Не удалось переслать'}</strong>
              <p>{failures.map(([key, outcome]) => `${nameOf(key)} — ${outcome.reason}`).join('; ')}</p>
            </div>
          ) : null}
          <input
            className="forward-comment"
            aria-label="Добавить сообщение (необязательно)"
            placeholder="Добавить сообщение (необязательно)"
            maxLength={COMMENT_MAX}
            value={comment}
            onChange={(event) => setComment(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter') {
                event.preventDefault();
                void send();
              }
            }}
          />
          <button type="button" className="button primary" disabled={sending || picked.every(locked)} onClick={() => void send()}>
            Отправить
          </button>
        </div>
      }
    >
      <input
        className="forward-search"
        role="combobox"
        aria-expanded="true"
        aria-controls="forward-list"
        aria-label="Кому переслать: имя, группа или канал"
        placeholder="Поиск"
        value={search}
        autoFocus
        onChange={(event) => {
          setSearch(event.target.value);
          setActive(0);
        }}
        onKeyDown={onKeyDown}
      />
      {sourceNsfw ? <p className="forward-note">Из канала 18+ пересылают только в каналы 18+ — личные сообщения, группы и обычные каналы здесь не показываются.</p> : null}
      {load.state === 'loading' ? <p className="forward-note">Каналы серверов ещё загружаются…</p> : null}
      {load.state === 'failed' ? (
        <p className="forward-note">
          Каналы серверов не загрузились. {load.text} Людям и группам это не мешает.{' '}
          <button type="button" className="button secondary small" onClick={() => setAttempt(attempt + 1)}>
            Повторить
          </button>
        </p>
      ) : null}
      <div ref={list} id="forward-list" className="forward-list" role="listbox" aria-multiselectable="true" aria-label="Получатели">
        {shown.length === 0 && load.state !== 'loading' ? (
          options.length === 0 ? (
            sourceNsfw ? (
              <div className="forward-empty">
                <h4>Переслать некуда</h4>
                <p>Из канала 18+ можно переслать только в другой канал 18+ — таких у вас нет.</p>
              </div>
            ) : (
              <div className="forward-empty">
                <h4>Переслать некому</h4>
                <p>Здесь появятся друзья, группы и каналы ваших серверов.</p>
              </div>
            )
          ) : (
            <div className="forward-empty">
              <h4>По запросу «{search.trim()}» никого</h4>
              <p>Ищется по имени человека, названию группы, каналу и серверу.</p>
              <button type="button" className="button secondary small" onClick={() => setSearch('')}>
                Показать всех
              </button>
            </div>
          )
        ) : null}
        {shown.map((option, index) => {
          const reason = locked(option.key) ? results[option.key].reason : undefined;
          return (
            <div
              key={option.key}
              role="option"
              aria-selected={picked.includes(option.key)}
              aria-disabled={reason ? true : undefined}
              aria-label={option.kind === 'channel' ? option.spoken : undefined}
              title={reason}
              data-active={index === active ? '' : undefined}
              className="forward-row"
              onClick={() => toggle(option)}
            >
              <span className="forward-row-text">
                <span className="forward-row-label">{option.label}</span>
                <span className="forward-row-sub">{reason ?? option.sub}</span>
              </span>
              <span className="forward-check" aria-hidden="true">
                {picked.includes(option.key) ? '✓' : ''}
              </span>
            </div>
          );
        })}
      </div>
    </Modal>
  );
}
