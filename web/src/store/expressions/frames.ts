// Frames that tell a server's emoji, stickers or the user's GIFs changed.
import { loadEmoji } from './guildEmoji';
import { useStickerLibraries } from './stickerLibraries';
import { useGifFavourites } from './gifFavourites';
import { app } from '../core/useApp';
import { onFrame, type FrameHandler } from '../core/frames';
import { FRAME_SCHEMA_BY_TYPE } from '../../shared/wire/frameSchemas';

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

for (const [type, handler] of Object.entries(EXPRESSION_FRAMES)) onFrame(type, FRAME_SCHEMA_BY_TYPE[type], handler);
