// "Мероприятия": the server's scheduled and running events, one event's page, and the wizard that
// plans or edits one; each card with its button and its menu.
import { useEffect, useRef, useState } from 'react';
import { Modal } from '../../kit/Modal';
import { hasPerm } from '../../shared/permissionBits';
import { countWithWord } from '../../shared/text';
import { captureSessionOwner, useSession } from '../../services/session/useSession';
import * as store from '../../store';
import { useGuildEvents, loadEvents, праваНаСобытиеПоМаске, type EventWindow, type GuildEvent } from '../../store/guilds';
import { ReportModal } from '../chat';
import { ContextMenu, type MenuItem } from '../menus';
import { ownPermissions } from '../../shared/rank';
import { cardButton } from './cardButton';
import { EventCard } from './EventCard';
import { EventPage, type PageTab } from './EventPage';
import { EventWizard, type Room } from './EventWizard';
import { copyLink, openInGoogle, setInterest, changeState, downloadCalendar, type StateChange } from './eventActions';
import { menuItems } from './eventMenu';
import { forgetDraft, keepDraft, keptDraft } from './keptDrafts';
import { useNow } from './useNow';
import { newEventDraft, ownTimeZone, eventDraft, readEvent } from './wizardDraft';
import './guildEvents.css';

export interface GuildEventsModalProps {
  guildId: string;
  что: EventWindow;
  onClose: () => void;
  войтиВГолос: (channelId: string, name: string) => void;
  открытьРоли?: () => void;
}

type Page = { вид: 'список' } | { вид: 'событие'; id: string; tab: PageTab };
type View = Page | { вид: 'мастер'; сеанс: number; edited: GuildEvent | null; back: Page };

const NO_EVENTS: readonly GuildEvent[] = [];
let sessions = 0;

export function GuildEventsModal(props: GuildEventsModalProps) {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  return <EventsWindow key={me} me={me} {...props} />;
}

function EventsWindow({ me, guildId, что, onClose, войтиВГолос, открытьРоли }: GuildEventsModalProps & { me: string }) {
  const guild = store.useApp((state) => (state.guild?.id === guildId ? state.guild : null));
  const loaded = useGuildEvents((state) => state.сервера[guildId]);
  const events = loaded?.events ?? NO_EVENTS;
  const now = useNow();
  const alive = useRef(true);
  const [still] = useState(() => {
    const owner = captureSessionOwner();
    return () => alive.current && owner();
  });
  const [view, setView] = useState<View>(() =>
    что === 'создать' ? { вид: 'мастер', сеанс: ++sessions, edited: null, back: { вид: 'список' } } : что === 'список' ? { вид: 'список' } : { вид: 'событие', id: что.событие, tab: 'инфо' },
  );
  const [menu, setMenu] = useState<{ x: number; y: number; items: MenuItem[]; label: string } | null>(null);
  const [report, setReport] = useState<GuildEvent | null>(null);
  const [busy, setBusy] = useState<ReadonlySet<string>>(new Set());
  useEffect(() => () => void (alive.current = false), []);
  useEffect(() => void loadEvents(guildId), [guildId]);

  const mask = guild ? ownPermissions(guild, me) : 0;
  const maskOf = (channelId: unknown) => (typeof channelId === 'string' && guild?.channelPerms && channelId in guild.channelPerms ? guild.channelPerms[channelId] : mask);
  const rightsOn = (event: GuildEvent) => праваНаСобытиеПоМаске(event.kind === 'external' ? mask : maskOf(event.channelId), String(event.kind), event.creatorId === me);
  const mayCreate = hasPerm(mask, 'CREATE_EVENTS') || hasPerm(mask, 'MANAGE_EVENTS');
  const voiceRooms = (guild?.channels ?? []).filter((channel) => channel.type === 'voice');
  const roomName = (event: GuildEvent) => voiceRooms.find((room) => room.id === event.channelId)?.name ?? null;
  const roomsFor = (edited: GuildEvent | null): Room[] =>
    voiceRooms
      .filter((room) => {
        const rights = праваНаСобытиеПоМаске(maskOf(room.id), 'voice', edited?.creatorId === me);
        return edited ? rights.управляет : rights.создаёт;
      })
      .map((room) => ({ id: room.id, name: room.name }));

  const running = async (key: string, work: () => Promise<void>) => {
    setBusy((now) => new Set(now).add(key));
    try {
      await work();
    } finally {
      if (alive.current) setBusy((now) => new Set([...now].filter((item) => item !== key)));
    }
  };

  const move = async (event: GuildEvent, to: StateChange, scope: 'series' | 'occurrence' = 'series') => {
    const ok = await changeState(event, to, scope);
    if (!ok || !still()) return;
    if (to === 'active' && event.kind !== 'external' && typeof event.channelId === 'string') {
      войтиВГолос(event.channelId, roomName(event) ?? event.name);
      onClose();
      return;
    }
    const left = !useGuildEvents.getState().сервера[guildId]?.events.some((item) => item.id === event.id);
    if (left) setView((now) => (now.вид === 'событие' && now.id === event.id ? { вид: 'список' } : now));
  };

  const edit = (event: GuildEvent, back: Page) => setView({ вид: 'мастер', сеанс: ++sessions, edited: event, back });

  const openMenu = (event: GuildEvent, anchor: HTMLElement, here: Page) => {
    const manages = rightsOn(event).управляет;
    const act: Record<string, () => void> = {
      'Скачать файл календаря (.ics)': () => void downloadCalendar(event, still),
      'Google Календарь': () => openInGoogle(event),
      'Начать событие': () => void running(`${event.id}:start`, () => move(event, 'active')),
      'Изменить событие': () => edit(event, here),
      'Завершить событие': () => void move(event, 'completed'),
      'Отменить это событие': () => void move(event, 'canceled', 'occurrence'),
      'Отменить серию': () => void move(event, 'canceled', 'series'),
      'Отменить событие': () => void move(event, 'canceled', 'series'),
      'Копировать ссылку': () => void copyLink(event),
      'Пожаловаться на событие': () => setReport(event),
    };
    const listed = menuItems(event, manages, event.creatorId === me);
    const calendar: readonly string[] = ['Скачать файл календаря (.ics)', 'Google Календарь'];
    const items: MenuItem[] = [
      { label: 'Добавить в календарь', submenu: calendar.map((label) => ({ label, onClick: act[label] })) },
      ...listed.filter((item) => !calendar.includes(item)).map((label) => ({ label, onClick: act[label], danger: label.startsWith('Отменить') || label === 'Пожаловаться на событие' })),
    ];
    const rect = anchor.getBoundingClientRect();
    setMenu({ x: rect.left, y: rect.bottom + 4, items, label: `Действия с событием «${event.name}»` });
  };

  const card = (event: GuildEvent, here: Page, brief: boolean) => {
    const manages = rightsOn(event).управляет;
    const kind = cardButton(event, now, manages);
    const interested = !!loaded?.мои?.[event.id];
    const button =
      kind === 'Начать' ? (
        <button type="button" className="button small primary" disabled={busy.has(`${event.id}:start`)} onClick={() => void running(`${event.id}:start`, () => move(event, 'active'))}>
          Начать
        </button>
      ) : kind === 'Присоединиться' ? (
        <button type="button" className="button small primary" onClick={() => typeof event.channelId === 'string' && (войтиВГолос(event.channelId, roomName(event) ?? event.name), onClose())}>
          Присоединиться
        </button>
      ) : (
        <button
          type="button"
          className="button small event-interest"
          aria-pressed={interested}
          disabled={busy.has(`${event.id}:interest`)}
          onClick={() => void running(`${event.id}:interest`, () => setInterest(event, !interested))}
        >
          Интересует
        </button>
      );
    return (
      <EventCard
        key={event.id}
        event={event}
        now={now}
        roomName={roomName(event)}
        brief={brief}
        controls={{ кнопка: button, openMenu: (anchor) => openMenu(event, anchor, here) }}
        открыть={here.вид === 'список' ? () => setView({ вид: 'событие', id: event.id, tab: 'инфо' }) : undefined}
      />
    );
  };

  const list = () => {
    const failed = loaded?.ошибка && loaded.чтение !== 'есть' && events.length === 0;
    return (
      <div className="event-list">
        <div className="event-list-head">
          <h3>{events.length > 0 ? countWithWord(events.length, ['событие', 'события', 'событий']) : 'Предстоящие события'}</h3>
          {mayCreate ? (
            <button type="button" className="button small primary" onClick={() => setView({ вид: 'мастер', сеанс: ++sessions, edited: null, back: { вид: 'список' } })}>
              Создать событие
            </button>
          ) : null}
        </div>
        {failed ? (
          <div className="event-empty" role="alert">
            <strong>Не удалось загрузить мероприятия</strong>
            <p>{loaded.ошибка}</p>
            <button type="button" className="button small" onClick={() => void loadEvents(guildId)}>
              Повторить
            </button>
          </div>
        ) : events.length > 0 ? (
          events.map((event) => card(event, { вид: 'список' }, true))
        ) : loaded?.чтение !== 'есть' ? (
          <p className="event-hint" role="status">
            Загружаем мероприятия…
          </p>
        ) : (
          <div className="event-empty">
            <strong>Нет предстоящих событий.</strong>
            {mayCreate ? (
              <p>
                Назначьте событие для любой запланированной деятельности на вашем сервере.
                {hasPerm(mask, 'MANAGE_ROLES') && открытьРоли ? (
                  <>
                    {' '}
                    Вы можете разрешить другим людям создавать события, перейдя в{' '}
                    <button type="button" className="link-button" onClick={открытьРоли}>
                      раздел «Роли» в настройках сервера
                    </button>
                    .
                  </>
                ) : null}
              </p>
            ) : (
              <p>Когда на сервере назначат событие, оно появится здесь.</p>
            )}
          </div>
        )}
      </div>
    );
  };

  const page = (here: Extract<Page, { вид: 'событие' }>) => {
    const event = events.find((item) => item.id === here.id);
    if (!event) {
      const settled = loaded?.чтение === 'есть';
      return (
        <div className="event-empty" role="status">
          <strong>{settled ? 'Событие недоступно' : 'Загружаем событие'}</strong>
          {settled ? <p>Его отменили, оно закончилось или у вас нет доступа к его месту.</p> : null}
          <button type="button" className="button small" onClick={() => setView({ вид: 'список' })}>
            Все мероприятия
          </button>
        </div>
      );
    }
    const member = guild?.members.find((person) => person.steamId64 === event.creatorId);
    return (
      <EventPage
        event={event}
        card={card(event, here, false)}
        tab={here.tab}
        onTab={(tab) => setView({ ...here, tab })}
        onBack={() => setView({ вид: 'список' })}
        creator={member ? { name: member.nickname || member.name, avatar: member.avatar ?? null } : null}
      />
    );
  };

  const wizard = (here: Extract<View, { вид: 'мастер' }>) => {
    const rooms = roomsFor(here.edited);
    const zone = here.edited ? readEvent(here.edited).zone : ownTimeZone();
    const first = here.edited ? eventDraft(here.edited, rooms.map((room) => room.id)) : (keptDraft(me, guildId) ?? newEventDraft(now, zone, rooms.map((room) => room.id)));
    return (
      <EventWizard
        key={here.сеанс}
        guildId={guildId}
        me={me}
        edited={here.edited}
        zone={zone}
        first={first}
        rooms={rooms}
        allowed={here.edited ? rightsOn(here.edited).управляет : mayCreate}
        now={now}
        still={still}
        onCancel={(draft) => {
          if (!here.edited) keepDraft(me, guildId, draft);
          setView(here.back);
        }}
        onSaved={(saved) => {
          if (!here.edited) forgetDraft(me, guildId);
          setView(here.back.вид === 'событие' && saved ? { ...here.back, id: saved.id } : here.back);
        }}
      />
    );
  };

  // A request to plan without the right, or one lost meanwhile, shows the list instead.
  const planning = view.вид === 'мастер' && (!guild || (view.edited ? rightsOn(view.edited).управляет : mayCreate)) ? view : null;
  const title = planning ? (planning.edited ? 'Изменить событие' : 'Новое событие') : 'Мероприятия';
  return (
    <Modal title={title} подпись={guild?.name} onClose={onClose} className="guild-events-modal" wide>
      {planning ? wizard(planning) : view.вид === 'событие' ? page(view) : list()}
      {menu ? <ContextMenu x={menu.x} y={menu.y} items={menu.items} ariaLabel={menu.label} width={260} onClose={() => setMenu(null)} /> : null}
      {report ? <ReportModal target={{ type: 'event', id: report.id, guildId, label: report.name }} onClose={() => setReport(null)} /> : null}
    </Modal>
  );
}
