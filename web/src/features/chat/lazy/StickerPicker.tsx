// The sticker picker, loaded when first opened.
export { StickerPicker } from '../stickers/StickerPicker';
