// The account's own decorations, each its own request; a confirmed answer is written to the session
// user, so every avatar and name of the page shows it at once.
import { z } from 'zod';
import { запрос, type RequestOutcome } from '../../../services/api/apiClient';
import { captureSessionOwner, useSession } from '../../../services/session/useSession';

const worn = z.string().max(64).nullable();

function putLook(path: string, field: 'frame' | 'nameplate' | 'nameStyle') {
  return async (value: string | null): Promise<RequestOutcome> => {
    const owner = captureSessionOwner();
    const outcome = await запрос(path, { method: 'PUT', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ [field]: value }) });
    if (!outcome.ok) return outcome;
    const parsed = z.object({ [field]: worn }).safeParse(await outcome.json());
    const user = useSession.getState().user;
    // An answer that cannot be read leaves the save unconfirmed rather than claimed.
    if (!parsed.success) return { ...outcome, ok: false, отказ: null };
    if (owner() && user) useSession.setState({ user: { ...user, [field]: parsed.data[field] } });
    return outcome;
  };
}

export const setFrame = putLook('/api/me/frame', 'frame');
export const setNameplate = putLook('/api/me/nameplate', 'nameplate');
export const setNameStyle = putLook('/api/me/name-style', 'nameStyle');
