// The card of a link preview: title, description and site, with a large picture or a thumbnail;
// a click opens the address by the same rules as a link in the text.
import { Play } from '@phosphor-icons/react';
import type { z } from 'zod';
import type { linkPreviewSchema } from '../../../shared/wire/chat';
import { handleLinkClick, safeMediaSource } from '../markdown';
import { hostLabel, isVideoHost, previewAddress, previewLayout } from './previewRules';
import './cards.css';

export type LinkPreview = z.infer<typeof linkPreviewSchema>;

export function LinkPreviewCard({ preview }: { preview: LinkPreview }) {
  const address = previewAddress(preview.url);
  if (!address) return null;
  const layout = previewLayout(preview.image);
  const picture = layout ? safeMediaSource(layout === 'large' ? preview.image?.url : preview.image?.thumbUrl) : null;
  const shown = picture ? layout : null;
  return (
    <a className="link-card" data-layout={shown ?? 'text'} href={address} target="_blank" rel="noreferrer noopener" onClick={(event) => handleLinkClick(event, address)}>
      <span className="link-card-text">
        <span className="link-card-site">{preview.siteName || hostLabel(address)}</span>
        <strong className="link-card-title">{preview.title}</strong>
        {preview.description ? <span className="link-card-description">{preview.description}</span> : null}
      </span>
      {picture ? (
        <span className="link-card-picture">
          <img src={picture} alt="" loading="lazy" width={preview.image?.width} height={preview.image?.height} />
          {shown === 'large' && isVideoHost(address) ? (
            <span className="link-card-play" aria-hidden="true">
              <Play size={22} weight="fill" />
            </span>
          ) : null}
        </span>
      ) : null}
    </a>
  );
}
