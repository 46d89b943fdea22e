// The emoji picker's box, shared by the picker and the placeholder shown while it loads.
export const PICKER_SIZE = { width: 360, height: 420 };
