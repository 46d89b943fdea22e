// The voice invite picker: rings members of a conversation's call, or invites friends and
// conversations into a server's voice channel.
import { Check } from '@phosphor-icons/react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { ActivityLine } from '../../../kit/ActivityLine';
import { Avatar } from '../../../kit/Avatar';
import { inLaterPopover, pushLayer } from '../../../kit/layers';
import { useSession } from '../../../services/session/useSession';
import type { DmSummary } from '../../../shared/wire/people';
import * as store from '../../../store';
import { friendActivity } from '../../home';
import { inviteTargets, targetBody } from './inviteTargets';
import { matches, participantWord, pickerPlace, SEARCH_FROM, type InviteTarget } from '../../../shared/pickerRules';
import { outcomeOpen, refusalLine, THROWN_TEXT } from './inviteRefusal';
import './invitePicker.css';

export interface VoiceInvitePickerProps {
  channelId: string;
  channelName: string;
  x: number;
  y: number;
  надКнопкой?: boolean;
  onClose(): void;
  onInviteToServer?: () => void;
}

const RUNG_HOLD_MS = 4000;
const NO_STATES: readonly store.VoiceUser[] = [];

/** The floating box both pickers share: placed at the point, closed by a press outside, Escape or navigation. */
function PickerFrame({ title, x, y, above, onClose, children }: { title: string; x: number; y: number; above: boolean; onClose(): void; children: ReactNode }) {
  const box = useRef<HTMLDivElement>(null);
  const [returnTo] = useState(() => (document.activeElement instanceof HTMLElement ? document.activeElement : null));
  const [, setResized] = useState(0);
  useEffect(() => {
    const element = box.current;
    const closeAndReturn = () => {
      onClose();
      returnTo?.focus();
    };
    const release = pushLayer(closeAndReturn);
    const stopNavigation = store.whenNavigating(onClose);
    const outside = (event: MouseEvent) => {
      const target = event.target as Element | null;
      if (!element || element.contains(target) || inLaterPopover(element, target)) return;
      onClose();
    };
    const resize = () => setResized((count) => count + 1);
    document.addEventListener('mousedown', outside, true);
    window.addEventListener('resize', resize);
    element?.querySelector<HTMLElement>('input, button:not(:disabled)')?.focus();
    return () => {
      release();
      stopNavigation();
      document.removeEventListener('mousedown', outside, true);
      window.removeEventListener('resize', resize);
      if (returnTo?.isConnected && element?.contains(document.activeElement)) returnTo.focus();
    };
  }, [onClose, returnTo]);
  const place = pickerPlace(x, y, above, { width: window.innerWidth, height: window.innerHeight });
  return createPortal(
    <div ref={box} className="invite-picker" role="dialog" aria-label={title} data-popover-layer="true" style={place}>
      <h3 className="invite-picker-head">{title}</h3>
      {children}
    </div>,
    document.body,
  );
}

function SearchField({ value, onChange }: { value: string; onChange(value: string): void }) {
  return <input className="invite-picker-search" type="search" placeholder="Найти" aria-label="Найти" value={value} onChange={(event) => onChange(event.target.value)} />;
}

interface PersonRowProps {
  id: string;
  name: string;
  avatar: string | null;
  frame?: string | null;
  label: string;
  disabled: boolean;
  mark?: ReactNode;
  line?: ReactNode;
  onPick(): void;
}

function PersonRow({ id, name, avatar, frame, label, disabled, mark, line, onPick }: PersonRowProps) {
  return (
    <li>
      <button type="button" className="invite-picker-row" aria-label={label} disabled={disabled} onClick={onPick}>
        <Avatar name={name} seed={id} src={avatar} size={32} рамка={frame ?? null} />
        <span className="invite-picker-who">
          <span className="invite-picker-name">{name}</span>
          {line ? <span className="invite-picker-line">{line}</span> : null}
        </span>
        {mark ? <span className="invite-picker-mark">{mark}</span> : null}
      </button>
    </li>
  );
}

/** Rings the members of a conversation who are not in its call. */
function RingPicker({ dm, me }: { dm: DmSummary; me: string }) {
  const voiceStates = store.useApp((state) => state.voiceStates[dm.id] ?? NO_STATES);
  const ringing = store.useApp((state) => state.звоним[dm.id]);
  const blocked = store.useApp((state) => state.blocked);
  const nicknames = store.useApp((state) => state.friendNicknames);
  const [query, setQuery] = useState('');
  const [rungAt, setRungAt] = useState<Record<string, number>>({});
  const [now, setNow] = useState(() => Date.now());
  const inCall = new Set(voiceStates.map((state) => state.id));
  const others = dm.members.filter((member) => member.steamId64 !== me);
  // Those out of the call when the picker opened, plus any who leave it later, in first-seen order.
  const [shown, setShown] = useState<string[]>(() => others.filter((member) => !inCall.has(member.steamId64)).map((member) => member.steamId64));
  const left = others.filter((member) => !inCall.has(member.steamId64) && !shown.includes(member.steamId64)).map((member) => member.steamId64);
  if (left.length > 0) setShown([...shown, ...left]);
  const holding = Object.values(rungAt).some((at) => now - at < RUNG_HOLD_MS);
  useEffect(() => {
    if (!holding) return;
    const timer = setTimeout(() => setNow(Date.now()), RUNG_HOLD_MS);
    return () => clearTimeout(timer);
  }, [holding, rungAt]);
  const people = shown.flatMap((id) => {
    const member = others.find((entry) => entry.steamId64 === id);
    return member ? [{ member, name: member.nickname || nicknames[id] || member.name }] : [];
  });
  const searching = people.length >= SEARCH_FROM;
  const found = people.filter(({ member, name }) => !searching || matches(query, name, member.name));
  const group = dm.type === 'group';
  const inviteToGroup = () => store.openGroupInvite(dm.id);
  let body: ReactNode;
  if (others.length === 0) body = <p className="invite-picker-empty">Звать некого</p>;
  else if (people.length === 0) {
    body = (
      <div className="invite-picker-empty">
        <p>Все уже в звонке</p>
        {group ? (
          <button type="button" onClick={inviteToGroup}>
            Пригласить в группу
          </button>
        ) : null}
      </div>
    );
  } else if (found.length === 0) body = <p className="invite-picker-empty">Никого с таким именем.</p>;
  else {
    body = (
      <ul className="invite-picker-list">
        {found.map(({ member, name }) => {
          const id = member.steamId64;
          const here = inCall.has(id);
          const rung = (ringing !== undefined && id in ringing) || now - (rungAt[id] ?? -Infinity) < RUNG_HOLD_MS;
          const isBlocked = blocked.some((entry) => entry.steamId64 === id);
          const [label, mark] = here
            ? [`${name}: в звонке`, <><Check size={14} aria-hidden="true" /> В звонке</>]
            : isBlocked
              ? [`${name}: вы заблокировали этого человека`, 'Вы заблокировали этого человека']
              : rung
                ? [`${name}: звоним`, ' Звоним…']
                : [`Позвонить: ${name}`, undefined];
          return (
            <PersonRow
              key={id}
              id={id}
              name={name}
              avatar={member.avatar}
              frame={member.frame}
              label={label}
              disabled={here || isBlocked || rung}
              mark={mark}
              onPick={() => {
                if (!store.позвонитьЕщё(dm.id, id)) return;
                const at = Date.now();
                setNow(at);
                setRungAt((current) => ({ ...current, [id]: at }));
              }}
            />
          );
        })}
      </ul>
    );
  }
  return (
    <>
      {searching ? <SearchField value={query} onChange={setQuery} /> : null}
      {group && !searching && people.length > 0 ? (
        <>
          <button type="button" className="invite-picker-row invite-picker-group" onClick={inviteToGroup}>
            <span className="invite-picker-who">
              <span className="invite-picker-name">Пригласить в группу</span>
              <span className="invite-picker-line">Позвать того, кого в ней нет</span>
            </span>
          </button>
          <p className="invite-picker-caption">Не в звонке</p>
        </>
      ) : null}
      {body}
    </>
  );
}

type Outcome = 'sending' | 'sent' | 'open';

/** Invites friends and conversations into a server's voice channel. */
function ChannelPicker({ channelId, me, onInviteToServer }: { channelId: string; me: string; onInviteToServer?: () => void }) {
  const dms = store.useApp((state) => state.dms);
  const friends = store.useApp((state) => state.friends);
  const nicknames = store.useApp((state) => state.friendNicknames);
  const flags = store.useSharedGuilds((state) => state.флаги);
  const activity = store.useApp((state) => state.activity);
  const voiceStates = store.useApp((state) => state.voiceStates);
  const voiceNames = store.useApp((state) => state.voiceNames);
  const [query, setQuery] = useState('');
  const [outcomes, setOutcomes] = useState<Record<string, Outcome>>({});
  const [line, setLine] = useState<string | null>(null);
  const busy = useRef(false);
  const live = useRef(true);
  useEffect(
    () => () => {
      live.current = false;
    },
    [],
  );
  const sections = inviteTargets({ me, dms, friends, nicknames, friendsOnly: (id) => flags[id] === false });
  const total = sections.friends.length + sections.conversations.length;
  const searching = total >= SEARCH_FROM;
  const keep = (target: InviteTarget) => !searching || matches(query, target.name, target.kind === 'person' ? target.account : undefined);
  const pick = async (target: InviteTarget) => {
    if (busy.current) return;
    busy.current = true;
    const key = `${target.kind}:${target.id}`;
    setOutcomes((current) => ({ ...current, [key]: 'sending' }));
    let outcome: Outcome | null = null;
    let text: string | null = null;
    try {
      const refusal = await store.inviteToVoice(channelId, targetBody(target));
      if (refusal === null) outcome = 'sent';
      else {
        outcome = outcomeOpen(refusal.error) ? 'open' : null;
        text = refusalLine(refusal);
      }
    } catch {
      outcome = 'open';
      text = THROWN_TEXT;
    } finally {
      busy.current = false;
    }
    if (!live.current || useSession.getState().user?.steamId64 !== me) return;
    setLine(text);
    setOutcomes((current) => {
      const next = { ...current };
      if (outcome) next[key] = outcome;
      else delete next[key];
      return next;
    });
  };
  const row = (target: InviteTarget) => {
    const key = `${target.kind}:${target.id}`;
    const outcome = outcomes[key];
    const mark =
      outcome === 'sent' ? (
        <>
          <Check size={14} aria-hidden="true" /> Отправлено
        </>
      ) : outcome === 'open' ? (
        'Не подтверждено'
      ) : target.friendsOnly ? (
        'Принимает только от друзей'
      ) : undefined;
    const doing = target.kind === 'person' ? friendActivity(target.id, { voiceStates, voiceNames, dms, activity: activity[target.id] }) : null;
    const status = target.kind === 'group' ? participantWord(target.count ?? 0) : doing && (doing.activities.length > 0 || doing.custom) ? <ActivityLine activities={doing.activities} custom={doing.custom} /> : undefined;
    return (
      <PersonRow
        key={key}
        id={target.id}
        name={target.name}
        avatar={target.avatar}
        frame={target.frame}
        label={target.name}
        line={status}
        disabled={outcome !== undefined || target.friendsOnly === true}
        mark={mark}
        onPick={() => void pick(target)}
      />
    );
  };
  const friendRows = sections.friends.filter(keep);
  const conversationRows = sections.conversations.filter(keep);
  return (
    <>
      {searching ? <SearchField value={query} onChange={setQuery} /> : null}
      {line ? (
        <p className="invite-picker-error" role="alert">
          {line}
        </p>
      ) : null}
      {total === 0 ? (
        <div className="invite-picker-empty">
          <p>Звать некого</p>
          <p>В друзьях и переписках пусто.</p>
          {onInviteToServer ? (
            <button type="button" onClick={onInviteToServer}>
              Позвать людей на сервер ссылкой
            </button>
          ) : null}
        </div>
      ) : friendRows.length + conversationRows.length === 0 ? (
        <p className="invite-picker-empty">Никого с таким именем.</p>
      ) : (
        <>
          {friendRows.length > 0 ? (
            <section aria-label="Друзья">
              <p className="invite-picker-caption">Друзья</p>
              <ul className="invite-picker-list">{friendRows.map(row)}</ul>
            </section>
          ) : null}
          {conversationRows.length > 0 ? (
            <section aria-label="Переписки и группы">
              <p className="invite-picker-caption">Переписки и группы</p>
              <ul className="invite-picker-list">{conversationRows.map(row)}</ul>
            </section>
          ) : null}
        </>
      )}
    </>
  );
}

export function VoiceInvitePicker({ channelId, channelName, x, y, надКнопкой = false, onClose, onInviteToServer }: VoiceInvitePickerProps) {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const dm = store.useApp((state) => state.dms.find((entry) => entry.id === channelId));
  // Another account or another channel starts over.
  const key = `${me}:${channelId}`;
  return dm ? (
    <PickerFrame key={key} title="Позвать в звонок" x={x} y={y} above={надКнопкой} onClose={onClose}>
      <RingPicker dm={dm} me={me} />
    </PickerFrame>
  ) : (
    <PickerFrame key={key} title={`Пригласить в «${channelName}»`} x={x} y={y} above={надКнопкой} onClose={onClose}>
      <ChannelPicker channelId={channelId} me={me} onInviteToServer={onInviteToServer} />
    </PickerFrame>
  );
}
