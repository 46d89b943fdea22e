// The running call's meters of our microphone for the call and settings screens (0 without a call),
// and the name of the microphone it captures.
import { currentRoom } from './currentRoom';

export const micLevel = (): number => currentRoom()?.localLevel() ?? 0;
export const micOutLevel = (): number => currentRoom()?.pageMicLevel('output') ?? 0;
export const micInLevel = (): number => currentRoom()?.pageMicLevel('input') ?? 0;
export const micGateLevel = (): number => currentRoom()?.pageMicLevel('gateInput') ?? 0;
export const micInputLabel = (): string | null => currentRoom()?.liveInputLabel() ?? null;
