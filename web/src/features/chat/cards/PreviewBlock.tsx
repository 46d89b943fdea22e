// A message's preview: the music card of the sibling service for its links (the plain link card
// when that card fails), else the link card.
import { Suspense } from 'react';
import { VorlaCard } from '../chunks';
import { SpinnerLoader } from '../../../kit/Loaders';
import { FallbackBoundary } from './FallbackBoundary';
import { LinkPreviewCard, type LinkPreview } from './LinkPreviewCard';

export function PreviewBlock({ preview }: { preview: LinkPreview }) {
  const plain = <LinkPreviewCard preview={preview} />;
  if (preview.music?.via !== 'vorla') return plain;
  return (
    <FallbackBoundary fallback={plain} название="Карточка музыки">
      <span className="sr-only">{`Музыка через Vorla: ${preview.title}${preview.description ? ` — ${preview.description}` : ''}`}</span>
      <Suspense fallback={<SpinnerLoader label="Открываем карточку музыки…" compact />}>
        <VorlaCard preview={preview} />
      </Suspense>
    </FallbackBoundary>
  );
}
