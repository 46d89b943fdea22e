// The GIF picker, loaded when first opened.
export { GifPicker } from '../gifs/GifPicker';
