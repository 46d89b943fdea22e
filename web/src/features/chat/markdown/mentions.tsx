// Mentions of people, roles and everyone in message text, drawn as highlighted spans.
import type { CSSProperties, KeyboardEvent, SyntheticEvent } from 'react';
import { escapePattern, splitMatches, type Piece } from './pieces';

export const ROLE_PREFIX = 'role:';

export interface MentionEntry {
  id: string;
  name: string;
  color?: string | null;
}

export interface MentionContext {
  entries: readonly MentionEntry[];
  everyone: boolean;
  me: ReadonlySet<string>;
  onOpen?: (userId: string) => void;
  onOpenRole?: (roleId: string) => void;
  onOpenProfileLink?: (userId: string) => void;
}

interface Compiled {
  pattern: RegExp | null;
  byName: Map<string, MentionEntry | 'everyone'>;
}

const compiled = new WeakMap<MentionContext, Compiled>();

function compile(context: MentionContext): Compiled {
  const known = compiled.get(context);
  if (known) return known;
  const byName = new Map<string, MentionEntry | 'everyone'>();
  // A name taken by a person wins over a role or a later duplicate.
  const ordered = [...context.entries].sort((a, b) => Number(a.id.startsWith(ROLE_PREFIX)) - Number(b.id.startsWith(ROLE_PREFIX)));
  for (const entry of ordered) if (entry.name !== '' && !byName.has(entry.name)) byName.set(entry.name, entry);
  if (context.everyone && !byName.has('everyone')) byName.set('everyone', 'everyone');
  const names = [...byName.keys()].sort((a, b) => b.length - a.length).map(escapePattern);
  const pattern = names.length === 0 ? null : new RegExp(`(?<![\\p{L}\\p{N}_@])@(${names.join('|')})(?![\\p{L}\\p{N}_])`, 'gu');
  const result = { pattern, byName };
  compiled.set(context, result);
  return result;
}

function stop(event: SyntheticEvent, act: () => void): void {
  event.stopPropagation();
  event.preventDefault();
  act();
}

function drawMention(written: string, target: MentionEntry | 'everyone', context: MentionContext): Piece {
  const isEveryone = target === 'everyone';
  const id = isEveryone ? 'everyone' : target.id;
  const role = !isEveryone && id.startsWith(ROLE_PREFIX);
  const open = isEveryone
    ? undefined
    : role
      ? context.onOpenRole && (() => context.onOpenRole?.(id.slice(ROLE_PREFIX.length)))
      : context.onOpen && (() => context.onOpen?.(id));
  const classes = ['mention'];
  if (context.me.has(id)) classes.push('mention-self');
  if (!isEveryone) classes.push(role ? 'mention-role' : 'mention-user');
  if (open) classes.push('mention-open');
  const style = role && !isEveryone && target.color ? ({ '--role': target.color } as CSSProperties) : undefined;
  if (!open) return <span className={classes.join(' ')} style={style}>{written}</span>;
  return (
    <span
      className={classes.join(' ')}
      style={style}
      role="button"
      tabIndex={0}
      onClick={(event) => stop(event, open)}
      onKeyDown={(event: KeyboardEvent) => {
        if (event.key === 'Enter' || event.key === ' ') stop(event, open);
      }}
    >
      {written}
    </span>
  );
}

/** Mentions in the text, leaving the given link ranges alone. */
export function mentionPieces(text: string, context: MentionContext, links: readonly [number, number][]): Piece[] {
  const { pattern, byName } = compile(context);
  if (!pattern || !text.includes('@')) return [text];
  return splitMatches(text, pattern, (match) => {
    const at = match.index ?? 0;
    if (links.some(([from, to]) => at < to && at + match[0].length > from)) return null;
    const target = byName.get(match[1]);
    return target ? drawMention(match[0], target, context) : null;
  });
}
