// Frames that tell a server's emoji, stickers or the user's GIFs changed.
import { loadEmoji } from './guildEmoji';
import { useStickerLibraries } from './stickerLibraries';
import { useGifFavourites } from './gifFavourites';
import { app } from '../core/useApp';
import { onFrames, type FrameHandler } from '../core/frames';

const str = (value: unknown): value is string => typeof value === 'string';

const EXPRESSION_FRAMES: Record<string, FrameHandler> = {
  'emoji:update': (d) => {
    if (str(d.guildId) && app().emoji[d.guildId]) void loadEmoji(d.guildId, true);
  },
  'sticker:update': (d) => {
    if (str(d.guildId)) useStickerLibraries.getState().кадр(d.guildId);
  },
  'gif:favorites': (d) => useGifFavourites.getState().кадр(d),
};

export const installExpressionFrames = (): void => onFrames(EXPRESSION_FRAMES);
