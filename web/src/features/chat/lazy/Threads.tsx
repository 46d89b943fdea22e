// The thread views of the frame: the open thread, the new-thread form, the browser and the glyph.
export { ThreadPanel } from '../threads/ThreadPanel';
export { CreateThreadPanel } from '../threads/CreateThreadPanel';
export { ThreadsBrowser } from '../threads/ThreadsBrowser';
export { ThreadDialogs } from '../threads/ThreadDialogs';
export { ЗнакВетки } from '../threads/ThreadGlyph';
