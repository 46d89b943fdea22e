// Among the H.264 entries of a video transceiver's codecs, Main and High profiles in packetization
// mode 1 go first; every other codec keeps its place.
const preferred = (codec: RTCRtpCodec): boolean => {
  const fmtp = codec.sdpFmtpLine ?? '';
  const profile = /profile-level-id=([0-9a-f]{2})/i.exec(fmtp)?.[1]?.toLowerCase();
  return /packetization-mode=1/.test(fmtp) && (profile === '64' || profile === '4d');
};
const isH264 = (codec: RTCRtpCodec) => /^video\/h264$/i.test(codec.mimeType);

/** The reordered list, or null when nothing would change. */
export function h264PreferredFirst(codecs: readonly RTCRtpCodec[]): RTCRtpCodec[] | null {
  const h264 = codecs.filter(isH264);
  if (h264.length < 2 || !h264.some(preferred)) return null;
  const ordered = [...h264.filter(preferred), ...h264.filter((codec) => !preferred(codec))];
  let next = 0;
  return codecs.map((codec) => (isH264(codec) ? ordered[next++] : codec));
}

type AddTransceiver = RTCPeerConnection['addTransceiver'];

/** Every video transceiver the page adds from now on prefers those profiles; the call undoes it. */
export function installH264ProfilePreference(): () => void {
  const prototype = globalThis.RTCPeerConnection?.prototype as (RTCPeerConnection & { addTransceiver: AddTransceiver }) | undefined;
  if (!prototype?.addTransceiver) return () => undefined;
  const original = prototype.addTransceiver;
  const wrapped: AddTransceiver = function (this: RTCPeerConnection, ...args: Parameters<AddTransceiver>) {
    const transceiver = original.apply(this, args);
    try {
      const kind = typeof args[0] === 'string' ? args[0] : args[0].kind;
      const codecs = kind === 'video' ? RTCRtpReceiver.getCapabilities?.('video')?.codecs : undefined;
      const ordered = codecs ? h264PreferredFirst(codecs) : null;
      if (ordered) transceiver.setCodecPreferences(ordered);
    } catch {
      // Preferences are a wish; the browser's own order stays.
    }
    return transceiver;
  };
  prototype.addTransceiver = wrapped;
  return () => {
    if (prototype.addTransceiver === wrapped) prototype.addTransceiver = original;
  };
}
