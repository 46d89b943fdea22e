// The pinned messages of a channel or conversation, loaded when first opened.
export { PinsPopover } from '../pins/PinsPopover';
