// The stand-in of a window or panel whose screen is not written yet: its chunk loads and shows
// nothing, so every name can be preloaded and opened without breaking the frame. It takes the
// props its screen will take.
export const NotBuilt: (props: Record<string, unknown>) => null = () => null;
