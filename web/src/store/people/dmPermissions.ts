// Whether a person accepts direct messages from the viewer, as the last profile answer said, so
// that message buttons outside the card agree with it.
import { LruCache } from './lookCaches';

export const canDmStore = new LruCache<boolean>();

/** False when the service said the viewer may not write to the person; true or unknown otherwise. */
export const mayWriteTo = (id: string): boolean => canDmStore.get(id) !== false;
