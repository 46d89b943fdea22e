// What the other domains and the screens use of this domain.
export { resetExpressions } from './reset';
export { installExpressionFrames } from './frames';
export { isOwnGif, useGifFavourites, withoutRequest, type GifFavourite } from './gifFavourites';
export { loadEmoji, setEmojiLimit } from './guildEmoji';
export { enableStickers, uploadStickerImage, editSticker, createSticker, deleteSticker } from './stickerChanges';
export { useStickerLibraries } from './stickerLibraries';
export { rememberRecent, recentStickers, stickerFits } from './stickerPicks';
export { STICKER_LIMITS } from './stickerLimits';
