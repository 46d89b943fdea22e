// The session domain's writes: the fields of its own slice, nothing else.
import { ownSetter } from '../core/ownSetter';
import type { SessionState } from './slice';

export const setSession = ownSetter<SessionState>();
