// The running call's meters of our microphone for the call and settings screens (0 without a call),
// and the name of the microphone it captures.
import { currentRoom } from './currentRoom';

export const micLevel = (): number => currentRoom()?.localLevel() ?? 0;
const pageMicLevel = (): number => currentRoom()?.pageMicLevel() ?? 0;
export const micOutLevel = pageMicLevel;
export const micInLevel = pageMicLevel;
export const micGateLevel = pageMicLevel;
export const micInputLabel = (): string | null => currentRoom()?.liveInputLabel() ?? null;
