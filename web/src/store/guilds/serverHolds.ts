// Windows of the open server that hold unsaved work: a move to another server asks each of them
// first, through the guard its own close uses, and a refusal keeps the user where they are.
type Hold = () => boolean;

const holds = new Set<Hold>();

/** `mayLeave` answers whether the window lets the user go; the returned call ends the hold. */
export function holdOnServer(mayLeave: Hold): () => void {
  const hold: Hold = () => mayLeave();
  holds.add(hold);
  return () => void holds.delete(hold);
}

/** Every hold is asked, so that each window with unsaved work raises its own alarm. */
export function mayLeaveServer(): boolean {
  let free = true;
  for (const hold of [...holds]) if (!hold()) free = false;
  return free;
}
