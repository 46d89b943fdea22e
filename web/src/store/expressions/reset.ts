// Sign-out: the expressions' fields go back to their initial values and their modules forget the session.
import { setApp } from '../core/useApp';
import { useGifFavourites } from './gifFavourites';
import { resetGuildEmoji } from './guildEmoji';
import { initialExpressionsState } from './slice';
import { useStickerLibraries } from './stickerLibraries';

export function resetExpressions(): void {
  resetGuildEmoji();
  useStickerLibraries.getState().reset();
  useGifFavourites.getState().reset();
  setApp(initialExpressionsState());
}
