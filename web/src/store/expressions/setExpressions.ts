// The expressions domain's writes: the fields of its own slice, nothing else.
import { ownSetter } from '../core/ownSetter';
import type { ExpressionsState } from './slice';

export const setExpressions = ownSetter<ExpressionsState>();
