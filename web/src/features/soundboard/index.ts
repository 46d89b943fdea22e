// What the frame, the call and the settings use of the soundboard: its start, the panel's host and
// its opening, the server sounds and the entrance-sound picker.
export { startSoundboard } from './soundboardLink';
export { SoundboardHost } from './SoundboardPanel';
export { открыть as openSoundboard, закрыть as closeSoundboard, useSoundSets, загрузитьМои } from './soundSets';
export { renderBuiltin } from './builtinSynthesis';
export { EntrancePicker, type EntranceSaveResult } from './EntrancePicker';
