// A server's tag next to a member's name: its letters and symbol in the server's colours; it
// opens the server's profile card.
import { openServerCard, type ServerTag } from './serverTagCard';
import './badges.css';

export function ServerTagMark({ tag }: { tag: ServerTag }) {
  const { text, icon, color, accent, letters, font } = tag.config;
  return (
    <button
      type="button"
      className="server-tag"
      aria-label={`Тег сервера ${text}`}
      data-letters={letters}
      data-font={font}
      style={{ ['--tag-colour' as string]: color, ['--tag-accent' as string]: accent }}
      onClick={(event) => {
        event.stopPropagation();
        event.currentTarget.focus();
        openServerCard(tag.guildId, tag);
      }}
    >
      <svg aria-hidden="true" viewBox="0 0 16 16">
        <use href={`/guild-tag-icons-v2.svg#${icon}`} />
      </svg>
      <span className="server-tag-text">{text}</span>
    </button>
  );
}
