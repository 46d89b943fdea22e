// What the frame and the call use of the soundboard: its start, the panel's host and its opening.
export { startSoundboard } from './soundboardLink';
export { SoundboardHost } from './SoundboardPanel';
export { открыть as openSoundboard, закрыть as closeSoundboard, useSoundSets } from './soundSets';
export { renderBuiltin } from './builtinSynthesis';
export { загрузитьНабор as loadSoundSet, забытьНабор as forgetSoundSet } from './soundSets';
export { playStoredSound, playDecodedClip, decodeForPreview } from './settingsPlay';
