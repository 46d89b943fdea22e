// The composer under the message list, and the inline editor message rows show while editing.
import './composer.css';
export { Composer, type ComposerProps } from './Composer';
export { InlineEditor } from './InlineEditor';
export { editableMessage, mayEdit } from './editing';
