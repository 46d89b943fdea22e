// The user's voice settings and the engine's own memories as the store hands them over: the engine
// reads and writes no storage key itself.
export { engineMemories, followPersonVolumes, voiceEngineSettings as settings } from '../../store/voice';
