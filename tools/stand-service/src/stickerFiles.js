// The limits of a sticker's stored file: its side and its weight.
export const STICKER_SIDE = 320;
export const STICKER_BYTES = 512 * 1024;

/** Whether a picture of this size and weight fits a sticker's stored file. */
export const stickerFits = (size, bytes) => size.width <= STICKER_SIDE && size.height <= STICKER_SIDE && bytes <= STICKER_BYTES;
