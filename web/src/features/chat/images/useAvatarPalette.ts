// The palette of a picture by its address: drawn small, read once and kept per address.
import { useEffect, useState } from 'react';
import { PALETTE_SIDE, extractColours, paletteOf } from './avatarPalette';

const cache = new Map<string, Promise<string[]>>();

function readPicture(address: string): Promise<string[]> {
  return new Promise((resolve) => {
    const picture = new Image();
    picture.crossOrigin = 'anonymous';
    picture.onload = async () => {
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = PALETTE_SIDE;
      try {
        await picture.decode?.();
        const context = canvas.getContext('2d', { willReadFrequently: true });
        if (!context) return resolve([]);
        context.drawImage(picture, 0, 0, PALETTE_SIDE, PALETTE_SIDE);
        resolve(extractColours(context.getImageData(0, 0, PALETTE_SIDE, PALETTE_SIDE).data));
      } catch {
        resolve([]);
      } finally {
        canvas.width = canvas.height = 0;
      }
    };
    picture.onerror = () => resolve([]);
    picture.src = address;
  });
}

function coloursOf(address: string): Promise<string[]> {
  let found = cache.get(address);
  if (!found) {
    found = readPicture(address);
    cache.set(address, found);
  }
  return found;
}

export function useAvatarPalette(address: string | null | undefined, base: string, count = 5): string[] {
  const [extracted, setExtracted] = useState<{ address: string; colours: string[] } | null>(null);
  useEffect(() => {
    if (!address) return;
    let alive = true;
    void coloursOf(address).then((colours) => alive && setExtracted({ address, colours }));
    return () => {
      alive = false;
    };
  }, [address]);
  const colours = address && extracted?.address === address ? extracted.colours : [];
  return paletteOf(colours, base, count);
}
