// Labelled bands over the crop frame: darkened where something covers the picture, outlined
// where a smaller view shows only part of it.
import './bannerGuides.css';
export interface CropGuide {
  kind: 'shade' | 'frame';
  from: number;
  to: number;
  label: string;
}

const CARD_SHARE = 2 / 5 / (9 / 16);
const CARD_FROM = (1 - CARD_SHARE) / 2;

/** The guild banner: the name sits over its top, the guild card shows its middle. */
export const GUILD_BANNER_GUIDES: readonly CropGuide[] = [
  { kind: 'shade', from: 0, to: 52 / 139.5, label: 'Название сервера' },
  { kind: 'frame', from: CARD_FROM, to: 1 - CARD_FROM, label: 'Карточка сервера' },
];

export function BannerGuides({ guides }: { guides: readonly CropGuide[] }) {
  return (
    <div className="cropper-guides" aria-hidden="true">
      {guides.map((guide) => (
        <span key={guide.label} className={`cropper-guide cropper-guide-${guide.kind}`} style={{ top: `${guide.from * 100}%`, height: `${(guide.to - guide.from) * 100}%` }}>
          {guide.label}
        </span>
      ))}
    </div>
  );
}
