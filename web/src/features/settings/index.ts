// What the other features use of the settings feature.
export { useUnsavedGuard } from './frame/useUnsavedGuard';
