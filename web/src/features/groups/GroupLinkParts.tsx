// The group link's address with its copy button and the note under it, as both group windows show them.
import { useRef } from 'react';
import { PrivateValue } from '../../kit/PrivateValue';
import { groupLinkAddress } from './groupLink';
import type { useGroupLink } from './useGroupLink';

type LinkState = ReturnType<typeof useGroupLink>;

export function GroupLinkAddress({ link }: { link: LinkState }) {
  const field = useRef<HTMLInputElement>(null);
  if (!link.link) return null;
  return (
    <>
      <PrivateValue value={link.link.code} label="Приглашение">
        <input ref={field} className="input" readOnly value={groupLinkAddress(link.link)} aria-label="Ссылка-приглашение" onFocus={(event) => event.target.select()} />
      </PrivateValue>
      <button type="button" className="button secondary" disabled={!link.canCopy} onClick={() => void link.copy(field.current)}>
        {link.copied ? 'Скопировано' : 'Копировать'}
      </button>
    </>
  );
}

/** The link's state or lifetime (`text`), with "Проверить ссылку" when its state is in doubt. */
export function GroupLinkNote({ link, text }: { link: LinkState; text: string }) {
  return (
    <p className="group-link-note" role="status">
      {text}{' '}
      {link.needsCheck ? (
        <button type="button" className="link-button" onClick={link.check}>
          Проверить ссылку
        </button>
      ) : null}
    </p>
  );
}
