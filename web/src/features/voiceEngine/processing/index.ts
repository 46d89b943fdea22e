// The page's microphone processing: the graph processors and what their owners read of them.

export { MicBoostProcessor } from './micBoostProcessor';
export { RnnoiseProcessor } from './rnnoiseProcessor';
export { DeepFilterProcessor, прогретьГрафDeepFilter } from './deepFilterProcessor';
export { BoxMicProcessor, type BoxMicOptions, type BoxStallReason } from './boxMicProcessor';
export { BoxReturnManager } from './boxReturn';
export { DeepFilterSwitch } from './deepFilterSwitch';
export { OVERLOAD_TEXT, RefusalTeller, assetRefusalText, refusalText } from './deepFilterRefusals';
export { fallBack, wantProc, модельНаСейчас, собратьТракт, type ChainProcessor, type ProcKind, type ProcPath } from './micAssembly';
export { rateConvertible } from './boxRate';
export { browserCpuPressure } from './cpuPressure';
export { boxAvailable, browserBoxEnv } from './box/boxEnv';
export { clearSpareOwner, discardSpareWorker, prepareSpareWorker, setSpareOwner, spareReadyNow } from './box/spareWorker';
export type { GateReadout, ProcessorInput, ProcessorName } from './graphProcessor';
export { PTT_OPEN_GAIN, SHAPER_INPUT_HEADROOM, micOutputCurve } from './boostCurve';
export { LIMITER_NODE_NAME, LIMITER_WORKLET_URL, подготовитьОграничитель } from './limiterNode';
export { captureDenoised, captureMatches, captureMismatches, echoOn, micSharesPlaybackContext } from './captureChecks';
export { agcMemoryKey, ownAgcAllowed, ownAgcForTrack, ownAgcWanted, readAgcMemory, writeAgcMemory } from './agcMemory';
export { gateCalibrationKey, readGateSetting } from './gateSetting';
export { keepContextRunning } from './keepRunning';
export { loadRnnoiseWasm } from './rnnoiseWasm';
export {
  DF_CACHE_CHECK_MS,
  DF_CACHE_WAIT_MS,
  DF_GRAPH_WARM_MS,
  DF_SUPPRESSION_DB,
  readCallHealth,
  setCallHealthProvider,
  готовыйDeepFilter,
  естьВКэшеDeepFilter,
  загрузитьDeepFilter,
  кэшDeepFilterИзвестен,
  deepFilterInBuild,
  отменитьDeepFilter,
  отметитьОтказDeepFilter,
  повторитьDeepFilter,
  подписатьсяDeepFilter,
  придержатьСкоростьDeepFilter,
  состояниеDeepFilter,
  темпDeepFilter,
  type DeepFilterState,
} from './deepFilterAssets';
export { отказМикрофонаDeepFilter, причинаОтказаDeepFilter } from './deepFilterReasons';
