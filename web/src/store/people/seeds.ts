// What a session's start hands the people domain from elsewhere: the sign-in record's lists and a
// fresh picture of presence.
import { setPeople } from './setPeople';
import type { PeopleState } from './slice';

export type SignInPeople = Partial<Pick<PeopleState, 'dmPins' | 'blocked' | 'ignored' | 'активныеРазрешили' | 'контакты'>>;

export const takeSignInPeople = (lists: SignInPeople): void => setPeople(lists);

/** Presence starts over, keeping only the user's own activity given. */
export const startPresenceOver = (activity: PeopleState['activity']): void => setPeople({ presence: {}, activity });

/** The manual order of conversations. */
export const setDmOrder = (order: string[]): void => setPeople({ dmOrder: order });
