// The thread views of the frame: the open thread, the new-thread form, the browser and the glyph.
export { ThreadPanel } from '../chat/threads/ThreadPanel';
export { CreateThreadPanel } from '../chat/threads/CreateThreadPanel';
export { ThreadsBrowser } from '../chat/threads/ThreadsBrowser';
export { ThreadDialogs } from '../chat/threads/ThreadDialogs';
export { ЗнакВетки } from '../chat/threads/ThreadGlyph';
