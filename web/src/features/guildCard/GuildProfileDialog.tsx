// A server's card opened from its tag or its name: it reads the public profile, offers the one way
// in that the server allows, and shows as a popover beside what was clicked (a dialog on phones).
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { Modal } from '../../kit/Modal';
import { ServerTagMark } from '../../kit/ServerTagMark';
import { useNarrow } from '../../kit/narrow';
import type { Rect } from '../../kit/placement';
import type { ServerTag } from '../../kit/serverTagCard';
import { запрос } from '../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../services/refusals/refusalTexts';
import { useSession } from '../../services/session/useSession';
import { hasPerm } from '../../shared/permissionBits';
import { ownPermissions } from '../../shared/rank';
import { countWithWord } from '../../shared/text';
import { join, selectGuild, useApp, открытьЗаявкуНаВход } from '../../store';
import { useGuildEvents, открытьСобытия, сводкаСобытийКарточки, type GuildEvent } from '../../store/guilds';
import { GuildProfileSurface } from './GuildProfileSurface';
import { cardProfile, doorCode, guildCardViewSchema, type GuildCardView } from './guildCardView';

export const CARD_TEXTS = {
  session: 'Сеанс изменился. Загрузите профиль снова.',
  broken: 'Профиль не загрузился. Проверьте соединение и повторите.',
  doorClosed: 'Вход закрыт. Попросите приглашение у участника сервера.',
  notOpened: 'Не удалось открыть сервер. Загрузите профиль снова и проверьте доступ.',
  unconfirmed: 'Переход не подтверждён. Загрузите профиль снова, прежде чем повторять.',
} as const;

interface CardState {
  view: GuildCardView | null;
  loading: boolean;
  error: string | null;
  closed: boolean;
}

export interface GuildProfileDialogProps {
  guildId: string;
  tag?: ServerTag | null;
  anchor?: Rect | null;
  onClose: () => void;
}

function useCardLoad(guildId: string, account: string | null, attempt: number): CardState {
  const key = `${guildId}|${account}|${attempt}`;
  const [state, setState] = useState<CardState & { key: string | null }>({ key: null, view: null, loading: true, error: null, closed: false });
  useEffect(() => {
    if (!account) return;
    let live = true;
    const settle = (result: Omit<CardState, 'loading'>) => live && setState({ key, loading: false, ...result });
    void (async () => {
      try {
        const outcome = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/profile`, { cache: 'no-store' });
        if (outcome.status === 404) return settle({ view: null, error: null, closed: true });
        if (!outcome.ok) return settle({ view: null, error: текстНеЗагрузилось(outcome), closed: false });
        const parsed = guildCardViewSchema.safeParse(((await outcome.json()) as { profile?: unknown } | null)?.profile);
        const good = parsed.success && parsed.data.id === guildId;
        settle({ view: good ? parsed.data : null, error: good ? null : CARD_TEXTS.broken, closed: false });
      } catch {
        settle({ view: null, error: CARD_TEXTS.broken, closed: false });
      }
    })();
    return () => void (live = false);
  }, [guildId, account, attempt, key]);
  // An answer for an earlier target or attempt shows as the skeleton until this one's arrives.
  return state.key === key ? state : { view: null, loading: true, error: null, closed: false };
}

/** The member's events line: the count and the nearest event they may see, or the failed-load note. */
function NearestEvent({ guildId, onOpen }: { guildId: string; onOpen: (what: { событие: string } | 'список') => void }) {
  const guild = useApp((state) => (state.guild?.id === guildId && state.currentGuildId === guildId && state.wsUp ? state.guild : null));
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const events = useGuildEvents((state) => state.сервера[guildId]);
  if (!guild || !events) return null;
  if (events.ошибка !== null) {
    return (
      <button type="button" className="guild-card-events" onClick={() => onOpen('список')}>
        <b>Мероприятия недоступны</b>
        <span>Открыть список и повторить загрузку</span>
      </button>
    );
  }
  if (events.чтение !== 'есть') return null;
  const mask = ownPermissions(guild, me);
  const maskOf = (channelId: unknown) => (typeof channelId === 'string' && guild.channelPerms && channelId in guild.channelPerms ? guild.channelPerms[channelId] : mask);
  const summary = сводкаСобытийКарточки(events.events, guildId, (event: GuildEvent) => event.kind === 'external' || hasPerm(maskOf(event.channelId), 'VIEW_CHANNEL'));
  if (!summary) return null;
  const { всего, ближайшее } = summary;
  const when = ближайшее.status === 'active' ? 'Идёт сейчас' : new Date(ближайшее.startsAt).toLocaleString('ru-RU', { day: 'numeric', month: 'long', hour: '2-digit', minute: '2-digit' });
  return (
    <button type="button" className="guild-card-events" onClick={() => onOpen({ событие: ближайшее.id })}>
      <b>{countWithWord(всего, ['мероприятие', 'мероприятия', 'мероприятий'])}</b>
      <span>{ближайшее.name}</span>
      <span>{when}</span>
    </button>
  );
}

function Actions({ view, onDone, onRetry }: { view: GuildCardView; onDone: () => void; onRetry: () => void }) {
  const [busy, setBusy] = useState(false);
  const [unknown, setUnknown] = useState(false);
  const [note, setNote] = useState<string | null>(null);
  const becameCurrent = () => useApp.getState().currentGuildId === view.id;
  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    setNote(null);
    await work().catch(() => {
      setUnknown(true);
      setNote(CARD_TEXTS.unconfirmed);
    });
    setBusy(false);
  };
  const open = () =>
    run(async () => {
      await selectGuild(view.id);
      if (becameCurrent()) onDone();
    });
  const enter = () =>
    run(async () => {
      const outcome = await запрос(`/api/guilds/${encodeURIComponent(view.id)}/door`, { method: 'POST' });
      if (!outcome.ok) return setNote(outcome.status === 404 ? CARD_TEXTS.doorClosed : текстНеЗагрузилось(outcome));
      const code = doorCode(await outcome.json().catch(() => null));
      if (code === null) return setUnknown(true), setNote(CARD_TEXTS.unconfirmed);
      if ((await join(code)) && becameCurrent()) return onDone();
      setUnknown(true);
      setNote(CARD_TEXTS.notOpened);
    });

  let button: ReactNode;
  let line: string | null = null;
  if (view.member) {
    button = (
      <button type="button" className="guild-card-primary" disabled={busy} onClick={() => void open()}>
        Открыть сервер
      </button>
    );
    if (unknown) line = 'Вы уже участник — сервер можно открыть. Исход прежней попытки вступления отдельно не подтверждён.';
  } else if (view.entry === 'apply') {
    button = (
      <button type="button" className="guild-card-primary" disabled={busy || unknown} onClick={() => (открытьЗаявкуНаВход({ guildId: view.id, code: null }), onDone())}>
        Подать заявку
      </button>
    );
  } else if (view.entry === 'applied') {
    button = (
      <button type="button" className="guild-card-primary" disabled>
        Заявка подана
      </button>
    );
    line = 'Заявка отправлена. Управляющие сервера рассмотрят её — ответ придёт уведомлением.';
  } else if (view.entry === undefined || view.entry === 'inviteRequired') {
    button = (
      <button type="button" className="guild-card-primary" disabled>
        Вступить на сервер
      </button>
    );
    line = 'Вступить можно только по приглашению участника сервера.';
  } else {
    button = (
      <button type="button" className="guild-card-primary" disabled={busy || unknown} onClick={() => void enter()}>
        Вступить на сервер
      </button>
    );
  }
  if (unknown && !view.member) line = 'Предыдущая попытка не подтверждена. Обновление профиля покажет, появились ли вы среди участников.';
  return (
    <div className="guild-card-actions">
      {button}
      {line ? <p>{line}</p> : null}
      {note ? <p role="alert">{note}</p> : null}
      {note || unknown ? (
        <button type="button" className="gs-button" onClick={onRetry}>
          Загрузить снова
        </button>
      ) : null}
    </div>
  );
}

function CardBody({ guildId, tag, onClose }: Pick<GuildProfileDialogProps, 'guildId' | 'tag' | 'onClose'>) {
  const account = useSession((state) => (state.status === 'in' ? (state.user?.steamId64 ?? null) : null));
  const [opened] = useState(account);
  const [attempt, setAttempt] = useState(0);
  const state = useCardLoad(guildId, account === opened ? account : null, attempt);
  const known = useApp((app) => app.guilds.find((item) => item.id === guildId) ?? null);
  const retry = () => setAttempt((n) => n + 1);
  if (!account || account !== opened) return <p className="guild-card-state">{CARD_TEXTS.session}</p>;
  if (state.loading) return <div className="guild-card-skeleton" role="status" aria-label="Загружаем профиль сервера" />;
  if (state.closed) {
    return (
      <div className="guild-card-state">
        <span aria-hidden="true">🔒</span>
        {tag ? <ServerTagMark inControl tag={tag} /> : null}
        <p>{tag ? 'Сервер ограничил, кто видит его профиль: название и описание видят только участники.' : 'Профиль сервера закрыт или сервер удалён.'}</p>
      </div>
    );
  }
  if (!state.view) {
    return (
      <div className="guild-card-state" role="alert">
        <p>{state.error ?? 'Профиль не загрузился.'}</p>
        <button type="button" className="gs-button" onClick={retry}>
          Загрузить снова
        </button>
      </div>
    );
  }
  const profile = cardProfile(state.view, known);
  const openEvents = (what: { событие: string } | 'список') => {
    onClose();
    открытьСобытия(guildId, what);
  };
  return (
    <GuildProfileSurface profile={profile} tag={tag} events={profile.member ? <NearestEvent guildId={guildId} onOpen={openEvents} /> : null}>
      <Actions view={profile} onDone={onClose} onRetry={retry} />
    </GuildProfileSurface>
  );
}

export function GuildProfileDialog({ guildId, tag = null, anchor = null, onClose }: GuildProfileDialogProps) {
  const narrow = useNarrow();
  if (!anchor || narrow) {
    return (
      <Modal title="Профиль сервера" безШапки onClose={onClose}>
        <CardBody guildId={guildId} tag={tag} onClose={onClose} />
      </Modal>
    );
  }
  return <CardPopover guildId={guildId} tag={tag} anchor={anchor} onClose={onClose} />;
}

const MARGIN = 8;

function CardPopover({ guildId, tag, anchor, onClose }: { guildId: string; tag: ServerTag | null; anchor: Rect; onClose: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const name = useApp((state) => state.guilds.find((item) => item.id === guildId)?.name ?? null);
  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    // Placed again whenever the card grows: the skeleton is shorter than the loaded card.
    const place = () => {
      const width = Math.min(300, window.innerWidth - 16);
      const height = element.offsetHeight;
      const right = anchor.left + anchor.width + MARGIN;
      const left = right + width <= window.innerWidth - MARGIN ? right : Math.max(MARGIN, anchor.left - MARGIN - width);
      const top = Math.min(Math.max(MARGIN, anchor.top), Math.max(MARGIN, window.innerHeight - height - MARGIN));
      setPlace({ left, top });
    };
    place();
    if (typeof ResizeObserver === 'undefined') return;
    const watcher = new ResizeObserver(place);
    watcher.observe(element);
    return () => watcher.disconnect();
  }, [anchor]);
  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    box.current?.focus();
    const onKey = (event: KeyboardEvent) => event.key === 'Escape' && onClose();
    const onPress = (event: PointerEvent) => {
      const target = event.target as Node;
      if (box.current?.contains(target) || (before && before.contains(target))) return;
      onClose();
    };
    document.addEventListener('keydown', onKey);
    document.addEventListener('pointerdown', onPress, true);
    return () => {
      document.removeEventListener('keydown', onKey);
      document.removeEventListener('pointerdown', onPress, true);
      before?.focus();
    };
  }, [onClose]);
  return (
    <div ref={box} className="guild-card-popover" role="dialog" aria-label={name ? `Профиль сервера ${name}` : 'Профиль сервера'} tabIndex={-1} style={place ?? { left: -9999, top: 0 }}>
      <CardBody guildId={guildId} tag={tag} onClose={onClose} />
    </div>
  );
}
