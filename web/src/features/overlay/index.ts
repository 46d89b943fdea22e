// What other features use of the in-game overlay: its renderer, for the settings preview.
export { OverlayLayer } from './OverlayLayer';
