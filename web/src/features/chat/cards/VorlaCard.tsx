// The sibling music service's card for a shared track, album, playlist or artist: its kind, title
// and line, tinted by the artwork's tone, opening the item there.
import { MusicNotes } from '@phosphor-icons/react';
import { VORLA_ATTRIBUTION, VORLA_GENERIC_SUBTITLE, VORLA_GENERIC_TITLE, VORLA_KIND_WORD, vorlaFills, vorlaShareUrl, vorlaTarget } from '../../../shared/musicCards';
import { handleLinkClick } from '../markdown';
import type { LinkPreview } from './LinkPreviewCard';
import './cards.css';

export function VorlaCard({ preview }: { preview: LinkPreview }) {
  const music = preview.music;
  const target = music ? vorlaTarget(music.kind, music.id) : null;
  // A record the card cannot read falls back to the plain link card.
  if (!music || !target) throw new Error('музыкальная карточка без цели');
  const address = vorlaShareUrl(target);
  const fills = vorlaFills(music.tone);
  return (
    <a className="vorla-card" href={address} target="_blank" rel="noreferrer noopener" style={{ ['--vorla-dark' as string]: fills.dark, ['--vorla-light' as string]: fills.light }} onClick={(event) => handleLinkClick(event, address)}>
      <span className="vorla-mark" aria-hidden="true">
        <MusicNotes size={24} weight="fill" />
      </span>
      <span className="vorla-text">
        <span className="vorla-kind">{VORLA_KIND_WORD[target.kind]}</span>
        <strong>{preview.title || VORLA_GENERIC_TITLE}</strong>
        <span>{preview.description || VORLA_GENERIC_SUBTITLE}</span>
        <span className="vorla-attribution">{VORLA_ATTRIBUTION}</span>
      </span>
    </a>
  );
}
