// Session and local storage, whichever of them this page may use.
export function pageStorages(): Storage[] {
  const found: Storage[] = [];
  try {
    found.push(sessionStorage);
  } catch {
    // Storage is switched off.
  }
  try {
    found.push(localStorage);
  } catch {
    // Storage is switched off.
  }
  return found;
}
