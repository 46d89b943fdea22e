// What the other features use of the chat feature.
export type { ReportTarget } from './reports/reportTexts';
export type { SharedProfile } from './forward/ShareProfile';
export { memberLook } from './rows/useAuthor';
export type { AuthorLook } from './rows/useAuthor';
export { ForwardModal, ReportModal } from './chunks';
export { readBody, saveBlob } from './download/download';
export { linkPieces } from './markdown/links';
export { useActivitySlice } from './personPick/useActivitySlice';
export { PersonField, PersonList, PersonRow, type ChosenPerson } from './personPick/PersonPick';
export { useMemberSearch } from './search/memberSearch';
export { HEADER_BYTES, isAnimated, isJpeg, isPng, isWebp, sizeFromHeader } from './images/imageHeader';
export { BotPortalError, botErrorText, botError, botPath, botPortalData, botPortalRequest } from './bots/botPlatform';
export { BotTag } from './bots/BotTag';
export { BotBodyReview } from './cards/BotBodyReview';
export { runCodec } from './images/imageCodec';
export { BACKGROUNDS, paintBackground, type BackgroundId } from './images/backgrounds';
export { useAvatarPalette } from './images/useAvatarPalette';
export { isPhotoId, paintPhoto, type PhotoId } from './images/photoScenes';
