// The QR code of an authenticator address: byte mode over its UTF-8 bytes, level M, the smallest
// version from 1 to 10 that holds it (the library picks the mask of the lowest penalty).
import qrcode from 'qrcode-generator';

export type QrVersion = 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9 | 10;
const VERSIONS: readonly QrVersion[] = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10];

/** The dark modules by row, or null when the text needs more than version 10. */
export function qrModules(text: string): boolean[][] | null {
  // One character a byte: the library's byte mode then carries the UTF-8 bytes as they are.
  const bytes = String.fromCharCode(...new TextEncoder().encode(text));
  for (const version of VERSIONS) {
    const code = qrcode(version, 'M');
    code.addData(bytes, 'Byte');
    try {
      code.make();
    } catch {
      continue;
    }
    const size = code.getModuleCount();
    return Array.from({ length: size }, (_, row) => Array.from({ length: size }, (_, col) => code.isDark(row, col)));
  }
  return null;
}
