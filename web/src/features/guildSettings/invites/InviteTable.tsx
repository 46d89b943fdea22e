// The list of live links: author, code with its notes, uses, end with the remaining-term mark, and
// the copy and close buttons of each.
import { Copy, LinkBreak } from '@phosphor-icons/react';
import { Avatar } from '../../../kit/Avatar';
import { PrivateValue } from '../../../kit/PrivateValue';
import { inviteRemaining } from '../../../shared/inviteTerms';
import type { GuildDetail } from '../../../shared/wire/guilds';
import type { GuildInvite } from '../../../shared/wire/guildInvites';
import { authorName, endText, inviteNotes, usesText } from './inviteRows';

interface Props {
  rows: readonly GuildInvite[];
  guild: GuildDetail | null;
  now: number;
  copied: string | null;
  revoking: readonly string[];
  locked: boolean;
  onCopy: (code: string) => void;
  onRevoke: (code: string) => void;
}

function Row({ invite, guild, now, copied, busy, locked, onCopy, onRevoke }: { invite: GuildInvite; guild: GuildDetail | null; now: number; copied: boolean; busy: boolean; locked: boolean; onCopy: () => void; onRevoke: () => void }) {
  const name = authorName(invite, guild?.members ?? []);
  const notes = inviteNotes(invite, guild ? (guild.roles ?? []) : null);
  const remaining = inviteRemaining(invite, now);
  return (
    <div className="inv-row" role="row" data-invite={invite.code}>
      <span className="inv-cell inv-author" role="cell">
        <Avatar name={name} seed={invite.createdBy} src={invite.createdByAvatar} size={28} />
        <span className="inv-author-name">{name}</span>
      </span>
      <span className="inv-cell inv-code" role="cell">
        <span className="inv-code-text">
          <PrivateValue value={invite.code} label="Приглашение" />
        </span>
        {notes && <span className="inv-row-notes">{notes}</span>}
      </span>
      <span className="inv-cell inv-uses" role="cell">
        {usesText(invite)}
      </span>
      <span className="inv-cell inv-end" role="cell">
        <span>{endText(invite)}</span>
        <span className={remaining.urgent ? 'inv-remaining urgent' : 'inv-remaining'}>
          <span className="inv-remaining-bar" style={{ width: `${Math.round(remaining.share * 100)}%` }} aria-hidden="true" />
          <span className="inv-remaining-words">{remaining.words}</span>
        </span>
      </span>
      <span className="inv-cell inv-actions" role="cell">
        <button type="button" className="inv-icon" aria-label="Копировать ссылку" title="Копировать ссылку" onClick={onCopy}>
          {copied ? <span className="inv-copied">Скопировано</span> : <Copy size={18} />}
        </button>
        <button type="button" className="inv-icon danger" aria-label="Закрыть ссылку" title="Закрыть ссылку" disabled={busy || locked} onClick={onRevoke}>
          <LinkBreak size={18} />
        </button>
      </span>
    </div>
  );
}

export function InviteTable({ rows, guild, now, copied, revoking, locked, onCopy, onRevoke }: Props) {
  return (
    <div className="inv-table" role="table" aria-label="Активные приглашения">
      <div className="inv-row inv-head" role="row">
        {['Приглашающий', 'Код приглашения', 'Использований', 'Истекает'].map((title) => (
          <span key={title} className="inv-cell" role="columnheader">
            {title}
          </span>
        ))}
        <span className="inv-cell" role="columnheader" aria-label="Действия" />
      </div>
      {rows.map((invite) => (
        <Row
          key={invite.code}
          invite={invite}
          guild={guild}
          now={now}
          copied={copied === invite.code}
          busy={revoking.includes(invite.code)}
          locked={locked}
          onCopy={() => onCopy(invite.code)}
          onRevoke={() => onRevoke(invite.code)}
        />
      ))}
    </div>
  );
}
