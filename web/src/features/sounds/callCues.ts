// Which sounds a change of the user's call asks for: the link lost and back, the user's own share
// starting and ending, viewers of that share coming and going, and a new output device.

export interface CallView {
  channelId: string | null;
  connected: boolean;
  reconnecting: boolean;
  /** The drop ladder is climbing back into the call. */
  лестница: boolean;
  screenSharing: boolean;
  зрители: readonly string[];
  outputDevice: string;
}

export type CallCue =
  | { cue: 'disconnected' | 'reconnected' | 'screenShareOn' | 'screenShareOff' | 'output' }
  | { cue: 'viewerJoin' | 'viewerLeave'; viewer: string };

const lost = (view: CallView) => view.reconnecting || view.лестница;
const inCall = (view: CallView) => view.channelId !== null || view.лестница;

export function callCues(before: CallView, after: CallView): CallCue[] {
  const cues: CallCue[] = [];
  if (!lost(before) && lost(after) && inCall(after)) cues.push({ cue: 'disconnected' });
  if (lost(before) && !lost(after) && after.connected) cues.push({ cue: 'reconnected' });
  // Leaving ends a share too; the leave sound alone says so.
  const sameCall = after.channelId !== null && after.channelId === before.channelId;
  if (!before.screenSharing && after.screenSharing && after.connected) cues.push({ cue: 'screenShareOn' });
  if (before.screenSharing && !after.screenSharing && sameCall) cues.push({ cue: 'screenShareOff' });
  if (sameCall && before.зрители !== after.зрители) {
    const was = new Set(before.зрители);
    const is = new Set(after.зрители);
    for (const viewer of after.зрители) if (!was.has(viewer)) cues.push({ cue: 'viewerJoin', viewer });
    for (const viewer of before.зрители) if (!is.has(viewer)) cues.push({ cue: 'viewerLeave', viewer });
  }
  if (before.outputDevice !== after.outputDevice) cues.push({ cue: 'output' });
  return cues;
}
