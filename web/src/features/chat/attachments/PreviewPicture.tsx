// A small picture of an attachment elsewhere in the page: its thumbnail covers the box while the
// picture loads; a picture that fails, or has no address, leaves a box that says so.
import { useState, type HTMLAttributeReferrerPolicy } from 'react';
import './attachments.css';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';
import { cssPictureUrl } from '../../../kit/cssPictureUrl';

export interface PreviewPictureProps {
  url?: string | null;
  thumbUrl?: string | null;
  alt?: string;
  className?: string;
  loading?: 'lazy' | 'eager';
  width?: number;
  height?: number;
  referrerPolicy?: HTMLAttributeReferrerPolicy;
}

export function PreviewPicture({ url, thumbUrl, alt, className, loading, width, height, referrerPolicy }: PreviewPictureProps) {
  const [failedFor, setFailedFor] = useState<string | null>(null);
  const [loadedFor, setLoadedFor] = useState<string | null>(null);
  if (!url || failedFor === url) {
    return (
      <span className={`preview-picture-missing ${className ?? ''}`.trim()} role="img" aria-label={alt ? `${alt}: не открылась` : 'Картинка не открылась'} style={{ width, height }}>
        нет картинки
      </span>
    );
  }
  const cover = thumbUrl && thumbUrl !== url && loadedFor !== url ? { backgroundImage: cssPictureUrl(thumbUrl), backgroundSize: 'cover', backgroundPosition: 'center' } : undefined;
  return (
    <img
      src={resolveApiUrlMaybe(url)}
      alt={alt ?? ''}
      className={className}
      loading={loading}
      width={width}
      height={height}
      referrerPolicy={referrerPolicy}
      style={cover}
      onLoad={() => setLoadedFor(url)}
      onError={() => setFailedFor(url)}
    />
  );
}
