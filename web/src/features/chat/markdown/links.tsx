// The plain link renderer: addresses in text become anchors; a link to a message becomes its chip.
import { ChatText } from '@phosphor-icons/react';
import type { MouseEvent } from 'react';
import { LINK_PATTERN, LINK_PRECEDER, linkHref } from '../../../shared/text';
import { internalRoute, profileLinkId } from './internalRoute';
import { handleLinkClick } from './linkClick';
import { splitMatches, type Piece } from './pieces';
import { safeHref } from './safeAddress';

export type ProfileHandler = (userId: string) => void;

const SCHEME_OR_DOT = /:\/\/|www\.|\.[\p{L}]/iu;

/** Every link match that is not glued to the word before it. */
export function linkMatches(text: string): RegExpMatchArray[] {
  if (!SCHEME_OR_DOT.test(text)) return [];
  return [...text.matchAll(LINK_PATTERN)].filter((match) => {
    const at = match.index ?? 0;
    return at === 0 || !LINK_PRECEDER.test(text[at - 1]);
  });
}

// Direction controls and other invisible format characters, which could make an address read as another.
const FORMAT_CHARACTERS = /\p{Cf}/gu;
const WRITTEN_HOST = /^((?:[a-z][a-z\d+.-]*:\/\/)?)([^/?#]*)/i;

/** The address as written, with the host the link really opens (an international host in its
 *  ASCII form) and without invisible characters. */
export function shownAddress(written: string, href: string): string {
  let host: string;
  try {
    host = new URL(href).host;
  } catch {
    return written.replace(FORMAT_CHARACTERS, '');
  }
  return written.replace(FORMAT_CHARACTERS, '').replace(WRITTEN_HOST, (_whole, scheme: string) => scheme + host);
}

function drawLink(written: string, onProfileLink?: ProfileHandler): Piece | null {
  const href = safeHref(linkHref(written));
  if (href === null) return null;
  const route = internalRoute(href);
  const inPlace = route !== null || (onProfileLink !== undefined && profileLinkId(href) !== null);
  const onClick = (event: MouseEvent<HTMLAnchorElement>) => handleLinkClick(event, href, onProfileLink);
  const target = inPlace ? undefined : '_blank';
  if (route?.вид === 'канал' && route.place.messageId) {
    return (
      <a className="mention mention-message" href={href} target={target} rel="noreferrer noopener" aria-label="Перейти к сообщению" onClick={onClick}>
        <ChatText size={14} aria-hidden="true" />
        Сообщение
      </a>
    );
  }
  return (
    // Isolated left to right, so that no direction control around it can turn the address it shows.
    <a className="msg-link" dir="ltr" href={href} target={target} rel="noreferrer noopener" onClick={onClick}>
      {shownAddress(written, href)}
    </a>
  );
}

export function linkPieces(text: string, onProfileLink?: ProfileHandler): Piece[] {
  const accepted = new Set(linkMatches(text).map((match) => match.index));
  if (accepted.size === 0) return [text];
  return splitMatches(text, LINK_PATTERN, (match) => (accepted.has(match.index) ? drawLink(match[0], onProfileLink) : null));
}
