// Building blocks shared by every wire schema.
import { z } from 'zod';

export const UPLOAD_PATH = /^\/uploads\/[0-9a-f]{32}\.webp$/;
export const uploadPathSchema = z.string().regex(UPLOAD_PATH);
export const uuidSchema = z.string().regex(/^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$/);
export const digitString = z.string().regex(/^\d+$/);
export const hexColor = z.string().regex(/^#[0-9a-fA-F]{6}$/);
export const clientId = z.string().max(64);
export const safeInt = (min: number, max = Number.MAX_SAFE_INTEGER) => z.number().int().min(min).max(max);

/** Code points, so that a surrogate pair counts once. */
export function codePoints(text: string): number {
  return [...text].length;
}

export const BOT_USER_ID = /^b[a-z0-9]{24}$/;
