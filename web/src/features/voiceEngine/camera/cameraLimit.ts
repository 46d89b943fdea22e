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

/**
 * The operation, failed with CameraTimeoutError after `ms` when the permission is "granted"; with
 * `onExpiry` told so that whatever it opens late can be let go.
 */
export async function withinCameraLimit<T>(operation: Promise<T>, permission: string | null, ms: number, onExpiry?: () => void): Promise<T> {
  if (permission !== 'granted') return operation;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const expiry = new Promise<never>((_, fail) => {
    timer = setTimeout(() => {
      onExpiry?.();
      fail(timedOut());
    }, ms);
  });
  try {
    return await Promise.race([operation, expiry]);
  } finally {
    clearTimeout(timer);
  }
}
