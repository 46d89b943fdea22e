// "Пригласить друзей": a link for the open guild, and the user's friends and conversations, each
// added directly (managers) or sent the link in a direct message.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { Avatar } from '../../kit/Avatar';
import { Modal } from '../../kit/Modal';
import { effectiveStatus, type PresenceStatus } from '../../kit/presence';
import { PrivateValue } from '../../kit/PrivateValue';
import { useStreamerMode } from '../../services/cache/streamerMode';
import { captureSessionOwner, useSession } from '../../services/session/useSession';
import { defaultInviteTerms, describeInviteTerms, MANAGERS_MAKE_UNLIMITED, type InviteTerms } from '../../shared/inviteTerms';
import { inviteAddress } from '../../shared/inviteAddress';
import { invitePauseView } from '../../shared/invitePauseView';
import { hasPerm } from '../../shared/permissionBits';
import * as store from '../../store';
import { inviteTargets, targetBody } from '../call';
import { matches, participantWord, type InviteTarget } from '../../shared/pickerRules';
import { useActivitySlice } from '../chat';
import { ownPermissions } from '../../shared/rank';
import { inviteKey, orderInviteRows, type RowDone } from './inviteRows';
import './guildInvite.css';

export interface InviteModalProps {
  guildId: string;
  onClose: () => void;
  изменитьСсылку?: () => void;
}

type Link = { code: string | null; error: string | null; terms: InviteTerms | null };

const PAUSED_TIP = 'вход на сервер закрыт — ссылка сейчас никого не пустит';
const COPIED_MS = 2000;
// Rows are drawn a page at a time as the list scrolls: a thousand friends would hold up the window's first paint.
// The list shows about eight rows; the first page fills it and leaves it room to scroll.
const ROWS_FIRST = 20;
const ROWS_MORE = 80;
const NEAR_END_PX = 400;

export function InviteModal({ guildId, onClose, изменитьСсылку }: InviteModalProps) {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  return <InviteWindow key={`${me}:${guildId}`} me={me} guildId={guildId} onClose={onClose} изменитьСсылку={изменитьСсылку} />;
}

function InviteWindow({ me, guildId, onClose, изменитьСсылку }: InviteModalProps & { me: string }) {
  const guild = store.useApp((state) => (state.guild?.id === guildId ? state.guild : null));
  const people = store.useApp(useShallow((state) => ({ friends: state.friends, dms: state.dms, nicknames: state.friendNicknames })));
  const streamer = useStreamerMode((state) => state.enabled);
  const activityOf = useActivitySlice();
  const alive = useRef(true);
  const [still] = useState(() => {
    const owner = captureSessionOwner();
    return () => alive.current && owner();
  });
  const [statusOf] = useState(() => {
    const { presence, activity } = store.useApp.getState();
    return (row: InviteTarget): PresenceStatus => (row.kind === 'person' ? effectiveStatus(presence[row.id] === true, activity[row.id]) : 'offline');
  });
  // The order rows were first shown in; later arrivals go to the end.
  const [firstSeen] = useState(() => new Map<string, number>());
  const [link, setLink] = useState<Link>({ code: null, error: null, terms: null });
  const [blocked, setBlocked] = useState<Set<string> | null>(null);
  const [checkFailed, setCheckFailed] = useState(false);
  const [busy, setBusy] = useState<Set<string>>(new Set());
  const [done, setDone] = useState<Map<string, RowDone>>(new Map());
  const [failed, setFailed] = useState<Set<string>>(new Set());
  const [lastError, setLastError] = useState<string | null>(null);
  const [query, setQuery] = useState('');
  const [copied, setCopied] = useState(false);
  const [drawn, setDrawn] = useState(ROWS_FIRST);

  const mask = guild ? ownPermissions(guild, me) : 0;
  const manager = hasPerm(mask, 'MANAGE_GUILD');
  const paused = invitePauseView(guild).paused;
  useEffect(() => () => void (alive.current = false), []);

  useEffect(() => {
    void store
      .createInvite(guildId)
      .then((result) => {
        if (!still()) return;
        if (result.code) setLink({ code: result.code, error: null, terms: result.условия ?? null });
        else if (result.status >= 200 && result.status < 300) setLink({ code: null, error: 'Сервер не подтвердил ссылку. Закройте окно и попробуйте снова', terms: null });
        else setLink({ code: null, error: store.inviteRefusalText(result), terms: null });
      })
      .catch(() => still() && setLink({ code: null, error: 'Не удалось получить ссылку. Закройте окно и попробуйте снова', terms: null }));
  }, [guildId, still]);

  const lists = useMemo(() => inviteTargets({ me, dms: people.dms, friends: people.friends, nicknames: people.nicknames, friendsOnly: () => false }), [me, people]);
  const personIds = useMemo(() => [...lists.friends, ...lists.conversations].filter((row) => row.kind === 'person').map((row) => row.id), [lists]);
  const asked = useRef(false);
  useEffect(() => {
    if (asked.current || !guild || personIds.length === 0) return;
    asked.current = true;
    void store.проверитьКогоНельзя(guildId, personIds).then((ids) => {
      if (!still()) return;
      if (ids) setBlocked(new Set(ids));
      else setCheckFailed(true);
    });
  }, [guild, personIds, guildId, still]);

  const members = useMemo(() => new Set(guild?.members.map((member) => member.steamId64) ?? []), [guild]);
  const standing = (row: InviteTarget) => ({
    done: done.get(inviteKey(row)) ?? (row.kind === 'person' && members.has(row.id) ? ('Уже здесь' as const) : null),
    blocked: row.kind === 'person' && (blocked?.has(row.id) ?? false),
  });
  const seen = (row: InviteTarget) => {
    const key = inviteKey(row);
    if (!firstSeen.has(key)) firstSeen.set(key, firstSeen.size);
    return firstSeen.get(key)!;
  };
  const shown = (rows: InviteTarget[]) => orderInviteRows(rows.filter((row) => matches(query, row.name, row.account)), standing, statusOf, seen);
  const needsLink = (row: InviteTarget) => !(manager && row.kind === 'person');

  const act = async (row: InviteTarget) => {
    const key = inviteKey(row);
    const stand = standing(row);
    if (busy.has(key) || stand.done || stand.blocked || (paused && needsLink(row))) return;
    setBusy((now) => new Set(now).add(key));
    const settle = (result: RowDone | 'failed', error?: string) => {
      if (!still()) return;
      setBusy((now) => new Set([...now].filter((one) => one !== key)));
      if (result === 'failed') {
        setFailed((now) => new Set(now).add(key));
        if (error) setLastError(error);
      } else setDone((now) => new Map(now).set(key, result));
    };
    try {
      if (!needsLink(row)) {
        const added = await store.addMemberToGuild(guildId, row.id);
        if (added === 'добавлен') settle('Теперь здесь');
        else if (added === 'уже') settle('Уже здесь');
        else settle('failed', added === 'нет-ответа' ? `${row.name}: сервер не ответил. «Ещё раз» безопасен — дважды никто не добавится.` : undefined);
        return;
      }
      const sent = await store.sendInviteLink(guildId, targetBody(row) as { dmId: string } | { steamId64: string }, still);
      if (sent === true) settle('Ссылка отправлена');
      else settle('failed', sent === null ? `${row.name}: сервер не ответил. «Ещё раз» отправит ту же ссылку — второй раз она не придёт.` : undefined);
    } catch {
      settle('failed', `${row.name}: не получилось. Нажмите «Ещё раз».`);
    }
  };

  const copy = async () => {
    if (!link.code) return;
    const address = inviteAddress(link.code);
    try {
      await navigator.clipboard.writeText(address);
      if (!still()) return;
      setCopied(true);
      setTimeout(() => alive.current && setCopied(false), COPIED_MS);
    } catch {
      store.showToast({
        id: 'invite-copy',
        authorName: 'Не удалось скопировать',
        preview: streamer ? 'Не удалось скопировать приглашение. Буфер обмена недоступен.' : 'Ссылка осталась в поле рядом — выделите и скопируйте вручную.',
      });
    }
  };

  const row = (target: InviteTarget) => {
    const key = inviteKey(target);
    const stand = standing(target);
    const lockedByPause = paused && needsLink(target) && !stand.done;
    const line = target.kind === 'group' ? participantWord(target.count ?? 0) : (activityOf({ steamId64: target.id, друг: lists.friends.includes(target) }) ?? (target.account && target.account !== target.name ? target.account : null));
    return (
      <li key={key} className="guild-invite-row" data-settled={stand.done || stand.blocked ? '' : undefined}>
        <Avatar name={target.name} seed={target.id} src={target.avatar} size={32} presence={target.kind === 'person' ? statusOf(target) : undefined} рамка={target.frame ?? null} />
        <span className="guild-invite-text">
          <span className="guild-invite-name">
            {target.name}
            {target.kind === 'person' && target.account && target.account !== target.name ? <span className="guild-invite-account">{target.account}</span> : null}
          </span>
          {line ? <span className="guild-invite-sub">{line}</span> : null}
        </span>
        {stand.blocked ? (
          <span className="guild-invite-tag">Позвать нельзя</span>
        ) : stand.done ? (
          <span className="guild-invite-tag">{stand.done}</span>
        ) : (
          <button type="button" className="button secondary small" disabled={busy.has(key) || lockedByPause} title={lockedByPause ? PAUSED_TIP : undefined} onClick={() => void act(target)}>
            {failed.has(key) ? 'Ещё раз' : needsLink(target) ? 'Пригласить' : 'Добавить'}
          </button>
        )}
      </li>
    );
  };

  const channelName = guild ? guild.channels.find((channel) => channel.type === 'text' && store.isReadableChannel(guild, channel))?.name : undefined;
  const friends = shown(lists.friends).slice(0, drawn);
  const conversations = shown(lists.conversations).slice(0, Math.max(0, drawn - friends.length));
  const nobody = lists.friends.length === 0 && lists.conversations.length === 0;
  const limited = (terms: InviteTerms) => terms.expiresAt !== null || terms.maxUses > 0;
  const [openedAt] = useState(() => Date.now());
  const terms = link.terms ?? (link.code === null && link.error === null ? defaultInviteTerms(изменитьСсылку !== undefined, openedAt) : null);
  const placeholder = link.terms === null && link.code === null;

  return (
    <Modal title={guild ? `Пригласить друзей в ${guild.name}` : 'Пригласить на сервер'} подпись={channelName ? `Участники окажутся в #${channelName}` : undefined} onClose={onClose} className="guild-invite-modal">
      {paused ? (
        <p className="guild-invite-status" role="status">
          {manager
            ? 'Вход закрыт: ссылка сейчас никого не пустит. Добавить человека напрямую вы всё равно можете.'
            : 'Вход на сервер закрыт — ссылка сейчас никого не пустит. Позвать получится, когда управляющий откроет вход.'}
        </p>
      ) : null}
      {checkFailed ? <p className="guild-invite-status">Не удалось проверить, кого звать нельзя, — список показан целиком.</p> : null}
      {nobody ? (
        <div className="guild-invite-empty">
          <h4>Звать пока некого</h4>
          <p>
            В друзьях и переписках никого нет. Добавьте друзей — и сможете звать их сюда одним нажатием.
            {paused ? ' Ссылки сейчас нет: вход на сервер закрыт.' : ' А пока сервер открывается ссылкой: её можно отправить куда угодно.'}
          </p>
        </div>
      ) : (
        <>
          <input className="input guild-invite-search" type="search" placeholder="Найти друга или группу" aria-label="Найти друга или группу" value={query} onChange={(event) => setQuery(event.target.value)} />
          {lastError ? (
            <div className="guild-invite-error" role="alert">
              <strong>Не удалось отправить приглашение</strong>
              <p>{lastError}</p>
            </div>
          ) : null}
          <div
            className="guild-invite-lists"
            onScroll={(event) => {
              const list = event.currentTarget;
              if (list.scrollHeight - list.scrollTop - list.clientHeight < NEAR_END_PX) setDrawn((now) => now + ROWS_MORE);
            }}
          >
            {friends.length === 0 && conversations.length === 0 ? <p className="guild-invite-none">Никого с таким именем.</p> : null}
            {friends.length > 0 ? (
              <section aria-label="Друзья">
                <h5>Друзья</h5>
                <ul>{friends.map(row)}</ul>
              </section>
            ) : null}
            {conversations.length > 0 ? (
              <section aria-label="Переписки и группы">
                <h5>Переписки и группы</h5>
                <ul>{conversations.map(row)}</ul>
              </section>
            ) : null}
          </div>
        </>
      )}
      <footer className="guild-invite-foot">
        <label className="guild-invite-label" htmlFor="guild-invite-link">
          {nobody ? 'Отправьте другу ссылку-приглашение на сервер' : 'Или отправьте другу ссылку-приглашение на сервер'}
        </label>
        {link.error ? (
          <div className="guild-invite-error" role="alert">
            <strong>Не удалось создать приглашение</strong>
            <p>{link.error}</p>
          </div>
        ) : paused ? (
          <div className="guild-invite-info" role="status">
            <strong>Вход на сервер закрыт</strong>
            <p>
              Ссылка не выдаётся, пока вход закрыт.
              {manager ? ' Откройте вход в настройках приглашений — и она появится здесь.' : ' Её выдаст окно снова, когда управляющий откроет вход.'}
            </p>
          </div>
        ) : (
          <div className="guild-invite-link">
            {streamer && link.code ? (
              <PrivateValue value={link.code} label="Приглашение" />
            ) : (
              <input id="guild-invite-link" className="input" readOnly value={link.code ? inviteAddress(link.code) : ''} placeholder="Готовим ссылку…" onFocus={(event) => event.target.select()} />
            )}
            <button type="button" className="button primary" disabled={!link.code} onClick={() => void copy()}>
              {copied ? 'Скопировано' : 'Копировать'}
            </button>
          </div>
        )}
        {terms ? (
          <p className={placeholder ? 'guild-invite-terms guild-invite-muted' : 'guild-invite-terms'} aria-hidden={placeholder ? true : undefined}>
            {describeInviteTerms(terms, openedAt)}
            {!изменитьСсылку && limited(terms) ? ` ${MANAGERS_MAKE_UNLIMITED}` : ''}
          </p>
        ) : null}
        {изменитьСсылку ? (
          <button type="button" className="link-button" onClick={изменитьСсылку}>
            Изменить ссылку-приглашение
          </button>
        ) : null}
      </footer>
    </Modal>
  );
}
