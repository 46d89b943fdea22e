// The stand-in of a window or panel whose screen is not written yet: its chunk loads and shows
// nothing, so every name can be preloaded and opened without breaking the frame.
export function NotBuilt() {
  return null;
}
