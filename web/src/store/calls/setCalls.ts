// The calls domain's writes: the fields of its own slice, nothing else.
import { ownSetter } from '../core/ownSetter';
import type { CallsState } from './slice';

export const setCalls = ownSetter<CallsState>();
