// Whether one VP8 RTP payload starts a key frame: the payload descriptor marks the start of the
// first partition, and the frame header after it has its inter-frame bit clear.
export function startsVp8KeyFrame(payload) {
  if (payload.length < 1) return false;
  const first = payload[0];
  const extended = (first & 0x80) !== 0;
  const start = (first & 0x10) !== 0;
  const partition = first & 0x07;
  if (!start || partition !== 0) return false;
  let at = 1;
  if (extended) {
    if (payload.length < 2) return false;
    const flags = payload[1];
    at = 2;
    if (flags & 0x80) {
      if (payload.length <= at) return false;
      at += payload[at] & 0x80 ? 2 : 1;
    }
    if (flags & 0x40) at += 1;
    if (flags & 0x30) at += 1;
  }
  return at < payload.length && (payload[at] & 0x01) === 0;
}
