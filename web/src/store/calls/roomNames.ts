// The names of voice rooms, kept for places that show a room away from its guild's channel list.
import { setCalls } from './setCalls';

export const nameVoiceRooms = (names: Readonly<Record<string, string>>): void => setCalls((state) => ({ voiceNames: { ...state.voiceNames, ...names } }));

/** A room already named takes its new name. */
export const renameVoiceRoom = (channelId: string, name: string): void =>
  setCalls((state) => (channelId in state.voiceNames ? { voiceNames: { ...state.voiceNames, [channelId]: name } } : {}));

export function forgetVoiceRoom(channelId: string): void {
  setCalls((state) => {
    const voiceNames = { ...state.voiceNames };
    delete voiceNames[channelId];
    return { voiceNames };
  });
}
