// Local storage that may be missing or refuse: a read that fails is no value.

export function storedText(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}
