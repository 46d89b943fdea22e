// Session epochs: a module's epoch moves when the module is reset, so an answer to a request started
// before reads as stale and is dropped.
import { createGeneration, type Generation } from '../../shared/generation';

export type SessionEpoch = Pick<Generation, 'capture' | 'advance'>;

export const createSessionEpoch = (): SessionEpoch => createGeneration();
