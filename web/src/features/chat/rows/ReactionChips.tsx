// The reactions under a message: one chip per emoji with its count, and the add button.
import { Smiley } from '@phosphor-icons/react';
import { useEffect, useRef, useState } from 'react';
import * as store from '../../../store';
import type { Message } from '../../../store';
import { emojiName } from './msgActions';

const REST_MS = 400;

type Reaction = Message['reactions'][number];
const countOf = (reaction: Reaction) => reaction.count ?? reaction.users?.length ?? 0;

/** "Аня, Борис и ещё 3 отреагировали 👍", or "5 человек отреагировали 👍" without names. */
export function reactionLabel(reaction: Reaction, names: readonly string[]): string {
  const count = countOf(reaction);
  const name = emojiName(reaction.emoji);
  const verb = count === 1 ? ' отреагировал(а)' : ' отреагировали';
  if (names.length === 0) return `${count} человек${verb} ${name}`;
  const shown = names.slice(0, 3);
  const rest = count - shown.length;
  return `${shown.join(', ')}${rest > 0 ? ` и ещё ${rest}` : ''}${verb} ${name}`;
}

function Chip({ message, reaction, knownNames, onOpenList }: { message: Message; reaction: Reaction; knownNames: string[]; onOpenList: () => void }) {
  const [fetched, setFetched] = useState<string[] | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const abort = useRef<AbortController | null>(null);
  const stop = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    abort.current?.abort();
    abort.current = null;
  };
  useEffect(() => stop, []);
  const fetchNames = () => {
    if (knownNames.length > 0 || fetched || abort.current) return;
    const controller = new AbortController();
    abort.current = controller;
    void store.listReactionUsers(message.id, reaction.emoji, undefined, 3, controller.signal).then((answer) => {
      if (!controller.signal.aborted && answer.ok) setFetched(answer.page.users.map((user) => user.name));
    });
  };
  const names = knownNames.length > 0 ? knownNames : (fetched ?? []);
  const label = reactionLabel(reaction, names);
  return (
    <button
      type="button"
      className={`reaction-chip${reaction.mine ? ' mine' : ''}`}
      aria-pressed={reaction.mine === true}
      aria-label={label}
      data-tip={label}
      onClick={() => void store.toggleReaction(message.id, reaction.emoji)}
      onContextMenu={(event) => {
        event.preventDefault();
        event.stopPropagation();
        onOpenList();
      }}
      onPointerEnter={(event) => {
        if (event.pointerType === 'touch') return;
        timer.current = setTimeout(fetchNames, REST_MS);
      }}
      onPointerLeave={stop}
      onFocus={fetchNames}
    >
      <span className="reaction-emoji">{reaction.emoji}</span>
      <span className="reaction-count">{countOf(reaction)}</span>
    </button>
  );
}

export function ReactionChips({ message, mayReact, nameOf, onOpenList, onAdd }: { message: Message; mayReact: boolean; nameOf: (id: string) => string | null; onOpenList: (emoji: string) => void; onAdd: () => void }) {
  const shown = message.reactions.filter((reaction) => countOf(reaction) > 0);
  if (shown.length === 0) return null;
  return (
    <div className="msg-reactions">
      {shown.map((reaction) => (
        <Chip
          key={`${reaction.emoji}:${countOf(reaction)}:${reaction.mine === true}`}
          message={message}
          reaction={reaction}
          knownNames={(reaction.users ?? []).map(nameOf).filter((name): name is string => !!name)}
          onOpenList={() => onOpenList(reaction.emoji)}
        />
      ))}
      {mayReact ? (
        <button type="button" className="reaction-add" aria-label="Добавить реакцию" data-tip="Добавить реакцию" onClick={onAdd}>
          <Smiley size={16} />
        </button>
      ) : null}
    </div>
  );
}
