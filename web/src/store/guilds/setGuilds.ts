// The guilds domain's writes: the fields of its own slice, nothing else.
import { ownSetter } from '../core/ownSetter';
import type { GuildsState } from './slice';

export const setGuilds = ownSetter<GuildsState>();
