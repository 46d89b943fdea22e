// The emoji picker, loaded when first opened.
export { EmojiPicker } from '../emoji/EmojiPicker';
