// The engine's reads of the user's stored voice settings: through the store that keeps a setting
// the storage refused, so the call follows what the settings screen shows.
export { readDeviceText as storedText } from '../../../services/cache/voiceDeviceStores';
