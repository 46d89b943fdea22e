// A server's tag next to a member's name: its letters and symbol in the server's colours; it
// opens the server's profile card.
import { guildTagNative } from '../shared/guildTagRules';
import { openServerCard, type ServerTag } from './serverTagCard';
import './badges.css';

/** Inside a control of its own (a member row) the tag is only a picture; elsewhere it opens the card. */
export function ServerTagMark({ tag, inControl = false }: { tag: ServerTag; inControl?: boolean }) {
  const { text, icon, letters, font } = tag.config;
  // Without its own colour a tag wears its icon's natural ones.
  const native = tag.config.color === undefined ? guildTagNative(icon) : null;
  const color = tag.config.color ?? native?.color;
  const accent = tag.config.accent ?? native?.accent;
  const look = {
    className: 'server-tag',
    'aria-label': `Тег сервера ${text}`,
    'data-letters': letters,
    'data-font': font,
    style: { ['--tag-colour' as string]: color, ['--tag-accent' as string]: accent, ['--guild-tag-icon-accent' as string]: accent },
  };
  const body = (
    <>
      <svg aria-hidden="true" viewBox="0 0 16 16">
        <use href={`/guild-tag-icons-v2.svg#${icon}`} />
      </svg>
      <span className="server-tag-text">{text}</span>
    </>
  );
  if (inControl) {
    return (
      <span role="img" {...look}>
        {body}
      </span>
    );
  }
  return (
    <button
      type="button"
      {...look}
      onClick={(event) => {
        event.stopPropagation();
        event.currentTarget.focus();
        openServerCard(tag.guildId, tag);
      }}
    >
      {body}
    </button>
  );
}
