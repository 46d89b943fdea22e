// A domain writes only the fields its slice declares; another domain's fields change through that
// domain's own actions.
import { setApp, type AppState } from './useApp';

/** A patch of `Fields`, with every other field of the store ruled out. */
export type OwnPatch<Fields> = Partial<Fields> & { [Key in Exclude<keyof AppState, keyof Fields>]?: never };
export type OwnUpdate<Fields> = OwnPatch<Fields> | ((state: AppState) => OwnPatch<Fields>);
export type OwnSetter<Fields> = (update: OwnUpdate<Fields>) => void;

/** The store's setter, typed to write the fields of one slice only. */
export const ownSetter = <Fields extends Partial<AppState>>(): OwnSetter<Fields> => setApp;
