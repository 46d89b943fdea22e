// A picture's bitmap turned as its EXIF orientation says. The desktop shell's Chromium 102 knows
// only 'none' and 'flipY' and refuses 'from-image' outright, but turns pictures by their EXIF
// orientation by default; newer engines take the option, which they need for the same result.
export async function orientedBitmap(source: ImageBitmapSource): Promise<ImageBitmap> {
  try {
    return await createImageBitmap(source, { imageOrientation: 'from-image' });
  } catch (error) {
    if (!(error instanceof TypeError)) throw error;
    return createImageBitmap(source);
  }
}
