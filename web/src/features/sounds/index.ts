// The interface sounds, rings and their spoken words, as the frame and the settings use them.
export { startSounds } from './connect';
export * from './calls';
export { startRing, stopRing } from './ring';
export { setDeafenedSounds, setInCall } from './player';
export { soundsEnabled, setSoundsEnabled, categoryEnabled, setCategoryEnabled, eventEnabled, setEventEnabled } from './switches';
export { routeOutput, sinkSupported, type OutputRouting } from './routeOutput';
export { applySoundOutput, lastSoundRouting, setOutputOverride, outputOverride, soundBus } from './soundContext';
export { watchRingAnimations, ringAnchor } from './ringAnimations';
export { isSoundEvent, SOUND_NAMES, type SoundEvent, type SoundCategory } from './catalogue';
export { subscribeAnnouncements } from './announcer';
