// The page's own files (interface sounds) as bytes. The desktop shell serves the page on its own
// scheme, where its engine refuses `fetch` and only XMLHttpRequest reads; elsewhere `fetch` does.
const fetchable = (protocol: string | undefined): boolean => protocol === undefined || protocol === 'http:' || protocol === 'https:';

/** The file's bytes; null when it is missing or cannot be read. */
export async function readOwnFile(path: string): Promise<ArrayBuffer | null> {
  if (fetchable(globalThis.location?.protocol)) {
    const response = await fetch(path).catch(() => null);
    return response?.ok ? response.arrayBuffer().catch(() => null) : null;
  }
  return new Promise((done) => {
    const request = new XMLHttpRequest();
    request.open('GET', path);
    request.responseType = 'arraybuffer';
    // A custom scheme answers without an HTTP status; a body is the file.
    request.onload = () => done((request.status === 0 || (request.status >= 200 && request.status < 300)) && request.response instanceof ArrayBuffer ? request.response : null);
    request.onerror = () => done(null);
    request.onabort = () => done(null);
    request.send();
  });
}
