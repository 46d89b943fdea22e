// Where the personal notes about people register to hear of changes made on other devices.
type NotesListener = (userId: string, note: string) => void;

let listener: NotesListener | null = null;

export function listenToUserNotes(next: NotesListener | null): void {
  listener = next;
}

export function passUserNote(userId: string, note: string): void {
  listener?.(userId, note);
}
