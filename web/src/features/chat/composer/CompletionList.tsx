// The list of mention or channel suggestions over the field; the field keeps the focus.
import { useEffect, useRef } from 'react';
import { Avatar } from '../../../kit/Avatar';
import type { CompletionRow } from './completion';

export const optionId = (index: number) => `completion-option-${index}`;

function RowBody({ row }: { row: CompletionRow }) {
  switch (row.kind) {
    case 'everyone':
      return (
        <>
          <span className="completion-mark">@</span>
          <span className="completion-name">everyone</span>
          <span className="completion-note">Оповестить всех, у кого есть право на просмотр этого канала</span>
        </>
      );
    case 'role':
      return (
        <>
          <span className="completion-swatch" style={{ background: row.color ?? 'var(--f-soft)' }} />
          <span className="completion-name">@{row.name}</span>
          <span className="completion-note">Оповестить пользователей с этой ролью и правом на просмотр канала</span>
        </>
      );
    case 'channel':
      return (
        <>
          <span className="completion-mark">{row.voice ? '🔊' : '#'}</span>
          <span className="completion-name">{row.name}</span>
          {row.category ? <span className="completion-category">· {row.category}</span> : null}
          <span className="completion-note">Канал</span>
        </>
      );
    case 'user':
      return (
        <>
          <Avatar name={row.name} src={row.avatar} seed={row.id} size={24} />
          <span className="completion-name">{row.name}</span>
          {row.bot ? <span className="completion-bot">БОТ</span> : null}
          {row.account && row.account !== row.name ? <span className="completion-note">{row.account}</span> : null}
        </>
      );
  }
}

const groupOf = (row: CompletionRow) => (row.kind === 'user' ? 'Участники' : row.kind === 'channel' ? 'Каналы' : row.kind === 'role' ? 'Роли' : 'Общие упоминания');

export function CompletionList({ rows, active, sigil, onPick }: { rows: CompletionRow[]; active: number; sigil: '@' | '#'; onPick: (row: CompletionRow) => void }) {
  const list = useRef<HTMLDivElement>(null);
  useEffect(() => {
    list.current?.querySelector(`#${optionId(active)}`)?.scrollIntoView?.({ block: 'nearest' });
  }, [active]);
  return (
    <div ref={list} className="completion" role="listbox" aria-label={sigil === '#' ? 'Каналы' : 'Упоминания'}>
      {rows.map((row, index) => {
        const group = groupOf(row);
        const heading = index === 0 || groupOf(rows[index - 1]) !== group;
        return (
          <div key={row.kind === 'everyone' ? 'everyone' : `${row.kind}-${row.id}`}>
            {heading ? <div className="completion-heading">{group}</div> : null}
            <div
              id={optionId(index)}
              role="option"
              aria-selected={index === active}
              className={index === active ? 'completion-row active' : 'completion-row'}
              onPointerDown={(event) => event.preventDefault()}
              onClick={() => onPick(row)}
            >
              <RowBody row={row} />
            </div>
          </div>
        );
      })}
    </div>
  );
}
