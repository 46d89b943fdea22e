// Which files a paste or a drop brings to the composer.
const PLAIN_PICTURES = new Set(['image/png', 'image/jpeg', 'image/gif', 'image/webp']);

export const FILE_UNREADABLE = 'файл не читается: его удалили или переместили после копирования.';

/**
 * The files of a clipboard or drop event: its file items, or its file list when that is longer. Next
 * to plain text only common pictures stay: an office application pastes a picture of its text too.
 */
export function transferFiles(data: DataTransfer): File[] {
  const items = [...data.items].filter((item) => item.kind === 'file').flatMap((item) => item.getAsFile() ?? []);
  const files = data.files.length > items.length ? [...data.files] : items;
  if (!data.types.includes('text/plain')) return files;
  return files.filter((file) => !file.type.startsWith('image/') || PLAIN_PICTURES.has(file.type));
}

/** A file moved or deleted after it was copied fails on its first byte. */
export async function readFirstByte(file: Blob): Promise<string | null> {
  try {
    await file.slice(0, 1).arrayBuffer();
    return null;
  } catch {
    return FILE_UNREADABLE;
  }
}

/** Firefox hands a dragged picture of a page over as "image.png"; any other single file is a file drop. */
export function pastedAsDrop(data: DataTransfer, firefox = typeof navigator !== 'undefined' && /firefox/i.test(navigator.userAgent)): boolean {
  const files = transferFiles(data);
  return firefox && files.length === 1 && files[0].name !== 'image.png' && data.types.includes('Files');
}
