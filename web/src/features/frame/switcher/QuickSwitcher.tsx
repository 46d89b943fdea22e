// The jump box: a typed query over the open server's channels, the conversations and the other
// servers; arrows move the highlight, Enter opens it.
import { ChatCircle, Hash, SpeakerHigh } from '@phosphor-icons/react';
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { BadgeChip } from '../../../kit/Badges';
import { Modal } from '../../../kit/Modal';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import { candidatesOf, switcherRows, type Candidate } from './candidates';
import { openCandidate } from './openCandidate';
import './switcher.css';

function RowIcon({ candidate }: { candidate: Candidate }) {
  if (candidate.kind === 'guild') return <Avatar name={candidate.name} seed={candidate.seed} src={candidate.icon} size={18} />;
  if (candidate.kind === 'voice') return <SpeakerHigh size={18} aria-hidden="true" />;
  if (candidate.kind === 'dm') return <ChatCircle size={18} aria-hidden="true" />;
  return <Hash size={18} aria-hidden="true" />;
}

export function QuickSwitcher({ onClose }: { onClose: () => void }) {
  const me = useSession((state) => state.user?.steamId64);
  const guild = store.useApp((state) => state.guild);
  const dms = store.useApp((state) => state.dms);
  const guilds = store.useApp((state) => state.guilds);
  const candidates = useMemo(() => candidatesOf({ guild, dms, guilds, me }), [guild, dms, guilds, me]);
  const [query, setQuery] = useState('');
  const [highlight, setHighlight] = useState(0);
  const rows = useMemo(() => switcherRows(candidates, query), [candidates, query]);
  const list = useRef<HTMLUListElement>(null);
  const listId = useId();
  const at = Math.min(highlight, Math.max(rows.length - 1, 0));

  useEffect(() => {
    list.current?.querySelector<HTMLElement>('[aria-selected="true"]')?.scrollIntoView?.({ block: 'nearest' });
  }, [at, rows]);

  const choose = (candidate: Candidate | undefined) => {
    if (!candidate) return;
    onClose();
    openCandidate(candidate);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return;
    if (event.key === 'ArrowDown') setHighlight(Math.min(at + 1, rows.length - 1));
    else if (event.key === 'ArrowUp') setHighlight(Math.max(at - 1, 0));
    else if (event.key === 'Enter') choose(rows[at]);
    else return;
    event.preventDefault();
  };

  return (
    <Modal
      title="Быстрый переход"
      безШапки
      onClose={onClose}
      className="switcher"
      footer={
        <p className="switcher-foot">
          <kbd>↑</kbd>
          <kbd>↓</kbd> выбрать · <kbd>Enter</kbd> перейти · <kbd>Esc</kbd> закрыть
        </p>
      }
    >
      <input
        className="switcher-input"
        type="text"
        value={query}
        placeholder="Куда идём? Канал, личка или сервер"
        aria-label="Поиск по каналам и личным сообщениям"
        role="combobox"
        aria-expanded="true"
        aria-controls={listId}
        aria-activedescendant={rows[at] ? `${listId}-${at}` : undefined}
        autoComplete="off"
        spellCheck={false}
        onChange={(event) => {
          setQuery(event.target.value);
          setHighlight(0);
        }}
        onKeyDown={onKeyDown}
      />
      {rows.length === 0 ? (
        <p className="switcher-empty">Ничего не нашлось</p>
      ) : (
        <ul ref={list} id={listId} className="switcher-rows" role="listbox" aria-label="Куда перейти">
          {rows.map((candidate, index) => (
            <li
              key={`${candidate.kind}:${candidate.id}`}
              id={`${listId}-${index}`}
              role="option"
              aria-selected={index === at}
              className="switcher-row"
              data-kind={candidate.kind}
              onMouseEnter={() => setHighlight(index)}
              onClick={() => choose(candidate)}
            >
              <span className="switcher-icon">
                <RowIcon candidate={candidate} />
              </span>
              <span className="switcher-name">{candidate.name}</span>
              {candidate.adult ? (
                <span className="channel-tag age" data-tip="Канал для взрослых">
                  <span aria-hidden="true">18+</span>
                  <span className="sr-only">, канал для взрослых</span>
                </span>
              ) : null}
              {candidate.badge ? <BadgeChip ключ={candidate.badge} size={14} /> : null}
              <span className="switcher-where">{candidate.where}</span>
            </li>
          ))}
        </ul>
      )}
    </Modal>
  );
}
