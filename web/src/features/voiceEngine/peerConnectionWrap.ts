// The page's RTCPeerConnection while a call lives: it records every connection the room makes and
// mends the room server's answers before the browser applies them.
import { dropDuplicateMsids, markPausedRids } from './sdpRewrite';

const loggedTracks = new Set<string>();

/** The page's own class as it was before any call wrapped it; every wrapper builds on this one. */
export const pagePeerConnection: typeof RTCPeerConnection | undefined = globalThis.RTCPeerConnection;

/** Which rid encodings of each mid this connection sends, active or not. */
function encodingsByMid(pc: RTCPeerConnection): Map<string, Map<string, boolean>> {
  const found = new Map<string, Map<string, boolean>>();
  for (const transceiver of pc.getTransceivers()) {
    if (transceiver.mid === null) continue;
    const rids = new Map<string, boolean>();
    for (const encoding of transceiver.sender.getParameters().encodings ?? []) if (encoding.rid) rids.set(encoding.rid, encoding.active !== false);
    if (rids.size > 0) found.set(transceiver.mid, rids);
  }
  return found;
}

export function wrapPeerConnection(Original: typeof RTCPeerConnection, made: Set<RTCPeerConnection>): typeof RTCPeerConnection {
  const firefox = /firefox/i.test(navigator.userAgent);
  return class extends Original {
    private previousRemote: string | null = null;

    constructor(...args: ConstructorParameters<typeof RTCPeerConnection>) {
      super(...args);
      made.add(this);
    }

    override async setRemoteDescription(description: RTCSessionDescriptionInit): Promise<void> {
      if (description?.type !== 'answer' || typeof description.sdp !== 'string') return super.setRemoteDescription(description);
      const { sdp: deduped, cut } = dropDuplicateMsids(description.sdp, this.previousRemote);
      for (const msid of cut) {
        if (loggedTracks.has(msid)) continue;
        loggedTracks.add(msid);
        console.warn('[голос] SFU положил одну дорожку в две секции ответа — лишние без msid, звонок не перезапускается:', msid);
      }
      const sdp = deduped as string;
      if (!firefox) {
        let paused: unknown = sdp;
        try {
          paused = markPausedRids(sdp, encodingsByMid(this));
        } catch {
          // Senders that cannot be read leave the answer as it is.
        }
        if (paused !== sdp) {
          try {
            await super.setRemoteDescription({ type: 'answer', sdp: paused as string });
            this.previousRemote = paused as string;
            return;
          } catch (error) {
            console.warn('[показ] ответ с паузой ступеней не принят, ставлю исходный:', error);
          }
        }
      }
      await super.setRemoteDescription({ type: 'answer', sdp });
      this.previousRemote = sdp;
    }
  };
}
