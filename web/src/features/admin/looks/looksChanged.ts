// The window event that tells the looks tab an operator changed someone's worn items.
export const LOOKS_CHANGED = 'quoval:admin-looks-changed';
export const announceLooksChanged = (): void => void window.dispatchEvent(new Event(LOOKS_CHANGED));
