// The view domain's writes: the fields of its own slice, nothing else.
import { ownSetter } from '../core/ownSetter';
import type { ViewState } from './slice';

export const setView = ownSetter<ViewState>();
