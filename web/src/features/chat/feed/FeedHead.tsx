// Row 0 of the feed: the skeleton of the first page, the shelf that loads older history, the cards of
// a history that did not come, the caller's intro, or the start of the conversation.
import { EyeSlash, Hash, WarningCircle } from '@phosphor-icons/react';
import type { ReactNode, Ref } from 'react';
import { nameIn } from '../../../shared/nameCase';

const LINE_WIDTHS = [[72], [54, 88], [40], [90, 63, 30]];

export function SkeletonGroups({ groups }: { groups: number }) {
  return (
    <div className="feed-skeleton" aria-hidden="true">
      {Array.from({ length: groups }, (_, group) => (
        <div className="skeleton-group" key={group}>
          <span className="skeleton-face" />
          <div className="skeleton-lines">
            <span className="skeleton-bar name" />
            {LINE_WIDTHS[group % LINE_WIDTHS.length].map((width, line) => (
              <span className="skeleton-bar" key={line} style={{ width: `${width}%` }} />
            ))}
          </div>
        </div>
      ))}
    </div>
  );
}

export type HeadState =
  | { kind: 'first-page'; groups: number }
  | { kind: 'shelf' }
  | { kind: 'closed' }
  | { kind: 'failed'; busy: boolean; retry: (() => void) | null }
  | { kind: 'intro'; intro: ReactNode }
  | { kind: 'start'; place: 'dm' | 'group' | 'thread' | 'voice' | 'text'; name: string; onSetup?: () => void };

export function FeedHead({ state, shelfRef }: { state: HeadState; shelfRef: Ref<HTMLDivElement> }) {
  switch (state.kind) {
    case 'first-page':
      return (
        <div className="feed-head" role="status" aria-label="Загружаем сообщения…">
          <SkeletonGroups groups={state.groups} />
        </div>
      );
    case 'shelf':
      return (
        <div className="feed-head feed-shelf" ref={shelfRef} data-shelf="">
          <SkeletonGroups groups={3} />
        </div>
      );
    case 'closed':
      return (
        <div className="feed-head feed-card">
          <span className="feed-badge" aria-hidden="true">
            <EyeSlash size={24} />
          </span>
          <h3>Прежние сообщения скрыты</h3>
          <p>В этом канале скрыты прежние сообщения. Новые видно как обычно, а открыть историю может тот, кто настраивает канал.</p>
        </div>
      );
    case 'failed':
      return (
        <div className="feed-head feed-card">
          <span className="feed-badge" aria-hidden="true">
            <WarningCircle size={24} />
          </span>
          <h3>История не загрузилась</h3>
          <p>Это не значит, что канал пуст. Проверьте связь и попробуйте ещё раз.</p>
          <button type="button" className="button" disabled={state.busy || !state.retry} onClick={state.retry ?? undefined}>
            {state.busy ? 'Загружаем…' : 'Повторить'}
          </button>
        </div>
      );
    case 'intro':
      return <div className="feed-head">{state.intro}</div>;
    case 'start':
      return <ConversationStart {...state} />;
  }
}

function ConversationStart({ place, name, onSetup }: Extract<HeadState, { kind: 'start' }>) {
  if (place === 'dm') {
    return (
      <div className="feed-head feed-start">
        <h3>{name}</h3>
        <p>
          Это начало вашей переписки с <strong>{nameIn(name, 'instrumental')}</strong>. Пишите, звоните, делитесь картинками — всё доставляется мгновенно.
        </p>
      </div>
    );
  }
  if (place === 'group') {
    return (
      <div className="feed-head feed-start">
        <p>Это начало группы. Зовите людей кнопкой «Пригласить в группу», а дальше — пишите и звоните: всё доставляется мгновенно.</p>
      </div>
    );
  }
  if (place === 'thread') {
    return (
      <div className="feed-head feed-start">
        <h3>Начало ветки «{name}»</h3>
      </div>
    );
  }
  if (place === 'voice') {
    return (
      <div className="feed-head feed-start">
        <h3>Добро пожаловать на канал {name}!</h3>
        <p>Это начало канала {name}.</p>
      </div>
    );
  }
  return (
    <div className="feed-head feed-start">
      <span className="feed-badge" aria-hidden="true">
        <Hash size={32} />
      </span>
      <h3>Добро пожаловать в #{name}</h3>
      <p>Это начало канала. Пишите — сообщения доставляются мгновенно.</p>
      {onSetup ? (
        <button type="button" className="button" data-preload="настройки-канала" onClick={onSetup}>
          {' Настроить канал'}
        </button>
      ) : null}
    </div>
  );
}
