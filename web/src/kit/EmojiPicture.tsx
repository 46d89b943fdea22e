// A custom emoji: its still poster, and the animated picture only while someone can see it move
// (always in a preview).
import { useRef, type ImgHTMLAttributes } from 'react';
import { emojiPosterUrl, isAnimatedEmojiUrl } from '../shared/emoji';
import { useDocumentVisible, useNearViewport, usePageForeground } from './visibility';
import { resolveApiUrlMaybe } from '../services/api/serviceOrigins';

type Props = { url: string; preview?: boolean } & Omit<ImgHTMLAttributes<HTMLImageElement>, 'src'>;

export function EmojiPicture({ url, preview = false, alt = '', ...image }: Props) {
  const ref = useRef<HTMLImageElement>(null);
  const near = useNearViewport(ref);
  const visible = useDocumentVisible();
  const foreground = usePageForeground();
  const moving = isAnimatedEmojiUrl(url) && (preview || (near && visible && foreground));
  return <img ref={ref} {...image} alt={alt} src={resolveApiUrlMaybe(moving || !isAnimatedEmojiUrl(url) ? url : emojiPosterUrl(url))} draggable={false} decoding="async" />;
}
