// The markup mirror behind the composer's fields, the formatting bar over a selection, and the keys.
import './formatting.css';
export { MarkupMirror } from './MarkupMirror';
export { FormattingBar } from './FormattingBar';
export { handleFormatKey } from './formatKeys';
