// A new connection: the rosters' revisions from the last one mean nothing to it.
import { setCalls } from './setCalls';

export const forgetVoiceCuts = (): void => setCalls({ voiceStateCuts: {}, voiceProjectionRealm: null });
