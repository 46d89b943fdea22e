// The threads domain's writes: the fields of its own slice, nothing else.
import { ownSetter } from '../core/ownSetter';
import type { ThreadsState } from './slice';

export const setThreads = ownSetter<ThreadsState>();
