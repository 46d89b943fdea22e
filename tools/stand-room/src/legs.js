// A person's room participants: the page leg under the user id, the audio leg under the id and
// "~a", the share leg under the id and "~v"; a suffix counts only on an identity of more than two
// characters.
const AUDIO_LEG_SUFFIX = '~a';
export const VIDEO_LEG_SUFFIX = '~v';

export const isShareLeg = (identity) => identity.length > 2 && identity.endsWith(VIDEO_LEG_SUFFIX);

/** Whether an identity names a person's page leg, the only one a leg of its own may be made for. */
export const isPageLeg = (identity) => identity !== '' && !(identity.length > 2 && [AUDIO_LEG_SUFFIX, VIDEO_LEG_SUFFIX].some((s) => identity.endsWith(s)));
