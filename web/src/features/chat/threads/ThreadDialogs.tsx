// The thread windows the store asks for: the channel's thread browser.
import * as store from '../../../store';
import { ThreadsBrowser } from './ThreadsBrowser';
import './threads.css';

export function ThreadDialogs() {
  const browser = store.useApp((state) => state.threadBrowser);
  if (!browser) return null;
  const anchor = browser.anchor as { x: number; y: number } | undefined;
  return <ThreadsBrowser key={browser.parentId} parentId={browser.parentId} anchor={anchor} />;
}
