// The signal link of one participant: binary SignalRequest in, SignalResponse out. Anything the
// room cannot read ends the link with a reason; it never takes the room down.
import * as lk from '@livekit/protocol';
import { createParticipant } from './participant.js';

const CLOSE_PROTOCOL_ERROR = 1002;
const CLOSE_UNSUPPORTED = 1003;

export function acceptSignal(ws, { rooms, settings, grant, autoSubscribe, log, admitted }) {
  let participant = null;
  const link = {
    get open() {
      return ws.readyState === ws.OPEN;
    },
    send(kind, value) {
      const bytes = new lk.SignalResponse({ message: { case: kind, value } }).toBinary();
      const write = () => ws.readyState === ws.OPEN && ws.send(bytes);
      if (settings.delays.signalMs > 0) setTimeout(write, settings.delays.signalMs);
      else write();
    },
    fail(reason) {
      log(`signal link of ${grant.identity} refused: ${reason}`);
      ws.close(CLOSE_PROTOCOL_ERROR, reason.slice(0, 120));
    },
    close() {
      ws.close(1000);
    },
  };

  const admit = () => {
    if (ws.readyState !== ws.OPEN) return;
    // Found at admission: a room that emptied while this join waited is gone.
    const room = rooms.ensure(grant.room);
    participant = createParticipant({ room, grant, link, autoSubscribe });
    // The participant it replaces is gone before the join response lists the others.
    room.join(participant);
    link.send('join', room.joinResponse(participant));
    participant.connect();
    room.subscribeExisting(participant);
    admitted(participant);
  };
  if (settings.delays.joinMs > 0) setTimeout(admit, settings.delays.joinMs);
  else admit();

  ws.on('message', (data, isBinary) => {
    if (!participant || participant.gone) return;
    if (!isBinary) return ws.close(CLOSE_UNSUPPORTED, 'signal messages are binary');
    let request;
    try {
      request = lk.SignalRequest.fromBinary(new Uint8Array(data));
    } catch {
      return link.fail('unreadable signal message');
    }
    if (!request.message.case) return undefined;
    try {
      return participant.handle(request);
    } catch (error) {
      return link.fail(`bad ${request.message.case}: ${error.message}`);
    }
  });
  ws.on('close', () => {
    // A dropped link leaves the participant in the room for a while, as a resuming client expects;
    // a full reconnection under the same identity replaces it sooner.
    if (!participant || participant.gone) return;
    setTimeout(() => participant.remove(lk.DisconnectReason.SIGNAL_CLOSE), settings.departureMs).unref();
  });
  ws.on('error', () => {});
}
