// The chat domain's writes: the fields of its own slice, nothing else.
import { ownSetter } from '../core/ownSetter';
import type { ChatState } from './slice';

export const setChat = ownSetter<ChatState>();
