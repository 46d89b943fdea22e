// A camera operation's time limit: only where no permission prompt can be open, since cutting a
// prompt short would fail the user's own answer.
import { timedOut } from './cameraErrors';

export const CAMERA_LIMIT_MS = 30_000;
export const BUSY_LIMIT_MS = 90_000;

/** The browser's camera permission state ("granted", "prompt", "denied") or null when it cannot say. */
export async function cameraPermission(): Promise<string | null> {
  try {
    const status = await navigator.permissions.query({ name: 'camera' as PermissionName });
    return status.state;
  } catch {
    return null;
  }
}

/** The operation, or the failure `fail` makes once `ms` passed (`onExpiry` told first). */
export async function withinLimit<T>(operation: Promise<T>, ms: number, fail: () => Error, onExpiry?: () => void): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const expiry = new Promise<never>((_, reject) => {
    timer = setTimeout(() => {
      onExpiry?.();
      reject(fail());
    }, ms);
  });
  try {
    return await Promise.race([operation, expiry]);
  } finally {
    clearTimeout(timer);
  }
}

/**
 * The operation, failed with CameraTimeoutError after `ms` when the permission is "granted"; with
 * `onExpiry` told so that whatever it opens late can be let go.
 */
export function withinCameraLimit<T>(operation: Promise<T>, permission: string | null, ms: number, onExpiry?: () => void): Promise<T> {
  return permission === 'granted' ? withinLimit(operation, ms, timedOut, onExpiry) : operation;
}
