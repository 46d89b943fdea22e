// Sign-out: the expressions' fields go back to their initial values and their modules forget the session.
import { setExpressions } from './setExpressions';
import { useGifFavourites } from './gifFavourites';
import { resetGuildEmoji } from './guildEmoji';
import { initialExpressionsState } from './slice';
import { useStickerLibraries } from './stickerLibraries';

export function resetExpressions(): void {
  resetGuildEmoji();
  useStickerLibraries.getState().reset();
  useGifFavourites.getState().reset();
  setExpressions(initialExpressionsState());
}
