// What the frame uses of the call views; the call stage itself loads as a named chunk.
export { VoiceBar } from './VoiceBar';
export { CallTimer } from './CallTimer';
