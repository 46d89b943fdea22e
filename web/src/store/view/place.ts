// Where the user is: the open view and what is selected in it. The domains that open things move it
// through here.
import type { AppState } from '../core/useApp';
import { setView } from './setView';
import type { ViewState } from './slice';

export type Place = Pick<ViewState, 'view' | 'currentGuildId' | 'currentChannelId' | 'currentDmId' | 'удержанаВРейке' | 'jumpTo'>;

export const moveTo = (update: Partial<Place> | ((state: AppState) => Partial<Place>)): void => setView(update);

/** The subscription screen opens, coming from the view `from`. */
export const noteSubscriptionOpening = (from: ViewState['view']): void =>
  setView((state) => ({ subscriptionNonce: state.subscriptionNonce + 1, subscriptionOpening: { from } }));

/** The boosts screen opens for a guild (or none), coming from the view `from`. */
export const noteBoostsOpening = (guildId: string | null, from: ViewState['view']): void =>
  setView((state) => ({ boostsNonce: state.boostsNonce + 1, boostsOpening: { guildId, from } }));
