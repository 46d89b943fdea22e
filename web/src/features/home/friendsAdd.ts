// The request to open the friends page in its add mode, remembered until the page is there to take it.
export const FRIENDS_ADD = 'quoval:friends-add';
let waiting = false;
let listening = 0;

export function openFriendsAdd(): void {
  window.dispatchEvent(new Event(FRIENDS_ADD));
  if (listening === 0) waiting = true;
}

/** The friends page listens while mounted; a request made before it mounted is honoured at once. */
export function listenFriendsAdd(open: () => void): () => void {
  listening += 1;
  window.addEventListener(FRIENDS_ADD, open);
  if (waiting) {
    waiting = false;
    open();
  }
  return () => {
    listening -= 1;
    window.removeEventListener(FRIENDS_ADD, open);
  };
}
