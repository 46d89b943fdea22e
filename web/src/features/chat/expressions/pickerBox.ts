// The box of the composer's expression pickers (GIF, stickers, emoji), shared with their placeholders.
export const PICKER_BOX = { width: 420, height: 460 };
