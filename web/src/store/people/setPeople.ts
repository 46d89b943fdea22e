// The people domain's writes: the fields of its own slice, nothing else.
import { ownSetter } from '../core/ownSetter';
import type { PeopleState } from './slice';

export const setPeople = ownSetter<PeopleState>();
