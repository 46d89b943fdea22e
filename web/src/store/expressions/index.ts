// What the other domains and the screens use of this domain.
export { resetExpressions } from './reset';
// Loading the domain registers its gateway frames.
import './frames';
export { isOwnGif, useGifFavourites } from './gifFavourites';
export { loadEmoji, задатьПределЭмодзи } from './guildEmoji';
export { включитьСтикеры, загрузитьКартинкуСтикера, изменитьСтикер, создатьСтикер, удалитьСтикер } from './stickerChanges';
export { useStickerLibraries } from './stickerLibraries';
export { запомнитьНедавний, недавниеСтикеры, стикерПодходит } from './stickerPicks';
