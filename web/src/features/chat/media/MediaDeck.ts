// The player's screens as one chunk, so that the frame preloads them under one name.
export { MediaPlayer } from './MediaPlayer';
export { MediaStage } from './MediaStage';
export { MediaPanel } from './MediaPanel';
