// Whether the browser encodes VP8 with a single temporal layer when asked: "L1T1" supported and
// "L9T9" (which nothing supports) refused, so a browser that says yes to everything is not believed.
let answer: Promise<boolean> | null = null;

export function узнатьСлои(firefox: boolean): Promise<boolean> {
  if (firefox) return Promise.resolve(false);
  answer ??= (async () => {
    const capabilities = navigator.mediaCapabilities;
    if (!capabilities?.encodingInfo) return false;
    const ask = (scalabilityMode: string) =>
      capabilities
        .encodingInfo({ type: 'webrtc', video: { contentType: 'video/VP8', width: 1920, height: 1080, bitrate: 2_000_000, framerate: 30, scalabilityMode } } as MediaEncodingConfiguration)
        .then((info) => info.supported, () => false);
    const [single, impossible] = await Promise.all([ask('L1T1'), ask('L9T9')]);
    return single && !impossible;
  })();
  return answer;
}
