// The invitation into a voice room the user was shown, once answered.
import { setCalls } from './setCalls';

export const forgetVoiceInvite = (): void => setCalls({ voiceInvite: null });
