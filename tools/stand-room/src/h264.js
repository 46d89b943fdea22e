// What one H.264 RTP payload (single NAL unit, STAP-A or the first FU-A fragment) carries: whether
// an IDR slice starts in it, and the sizes of the sequence parameter sets in it.
const IDR = 5;
const SPS = 7;
const STAP_A = 24;
const FU_A = 28;

export function inspectH264(payload) {
  const found = { idr: false, spsSizes: [] };
  const unit = (type, size) => {
    if (type === IDR) found.idr = true;
    if (type === SPS && size !== null) found.spsSizes.push(size);
  };
  if (payload.length === 0) return found;
  const type = payload[0] & 0x1f;
  if (type === STAP_A) {
    for (let at = 1; at + 2 <= payload.length;) {
      const size = (payload[at] << 8) | payload[at + 1];
      at += 2;
      if (size === 0 || at + size > payload.length) break;
      unit(payload[at] & 0x1f, size);
      at += size;
    }
  } else if (type === FU_A) {
    // Only the first fragment names the unit; its whole size is not known from one packet.
    if (payload.length >= 2 && payload[1] & 0x80) unit(payload[1] & 0x1f, null);
  } else {
    unit(type, payload.length);
  }
  return found;
}
