// When a popover or panel shows its decorated look: once its pictures decoded, or after 400 ms,
// whichever comes first, so a slow banner does not hold the card plain for long.
export const REVEAL_WAIT_MS = 400;

/** Resolves when every picture decoded (a failed one counts as done) or the wait ran out. */
export function revealWhenReady(pictures: readonly string[], decode: (src: string) => Promise<unknown>): Promise<void> {
  const decoded = Promise.all(pictures.map((src) => decode(src).catch(() => undefined)));
  const waited = new Promise<void>((done) => setTimeout(done, REVEAL_WAIT_MS));
  return Promise.race([decoded.then(() => undefined), waited]);
}

/** The browser's decoding of one picture. */
export function decodePicture(src: string): Promise<void> {
  const image = new Image();
  image.src = src;
  return image.decode();
}
