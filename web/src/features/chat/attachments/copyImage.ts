// Putting a picture into the clipboard as PNG; anything that is not PNG is drawn on a canvas first,
// so an animation gives its first frame.
export type CopyImageOutcome = { ок: true; первыйКадр: boolean } | { ок: false; причина: 'нет-буфера' | 'не-скачалось' | 'отказ' };

export const clipboardTakesImages = () =>
  typeof ClipboardItem !== 'undefined' && typeof navigator !== 'undefined' && typeof navigator.clipboard?.write === 'function';

async function asPng(blob: Blob): Promise<Blob | null> {
  if (blob.type === 'image/png') return blob;
  const bitmap = await createImageBitmap(blob);
  try {
    const canvas = document.createElement('canvas');
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    canvas.getContext('2d')?.drawImage(bitmap, 0, 0);
    return await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  } finally {
    bitmap.close();
  }
}

export async function copyImage(address: string): Promise<CopyImageOutcome> {
  if (!clipboardTakesImages()) return { ок: false, причина: 'нет-буфера' };
  let png: Blob | null;
  let animated: boolean;
  try {
    const response = await fetch(address, { credentials: 'same-origin' });
    if (!response.ok) return { ок: false, причина: 'не-скачалось' };
    const blob = await response.blob();
    animated = blob.type === 'image/gif';
    png = await asPng(blob);
  } catch {
    return { ок: false, причина: 'не-скачалось' };
  }
  if (!png) return { ок: false, причина: 'не-скачалось' };
  try {
    await navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]);
    return { ок: true, первыйКадр: animated };
  } catch {
    return { ок: false, причина: 'отказ' };
  }
}
