// Where the own profile popover and its flyouts stand: the popover grows upward from its anchor and
// keeps 8 px from the window's top; a flyout opens beside it only where it fits whole.
export const EDGE = 8;
export const FLYOUT_WIDTH = 300;

/** The popover's top for its anchor's bottom and its own height. */
export const miniTop = (anchorBottom: number, height: number): number => Math.max(EDGE, anchorBottom - height);

/** Whether a flyout fits beside a popover at `left` with `width`, 8 px inside a window `windowWidth` wide. */
export const flyoutBeside = (left: number, width: number, windowWidth: number): boolean => left + width + EDGE + FLYOUT_WIDTH <= windowWidth - EDGE;
