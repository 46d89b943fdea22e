// A guild's answer tells which of its members are online.
import { setPeople } from './setPeople';

export const notePresence = (online: Readonly<Record<string, boolean>>): void => setPeople((state) => ({ presence: { ...state.presence, ...online } }));
