// The public site's deployment settings, fixed at build time (loopback defaults for local builds).
declare const __QUORIN_SITE__: { origin: string; contact: string; verification: string | null };

/** Scheme and host of the public site, without a trailing slash. */
export const SITE_ORIGIN = __QUORIN_SITE__.origin;
export const SITE_CONTACT = __QUORIN_SITE__.contact;
/** The search engine's site-verification key (32 lower-case hex digits), or null when not set. */
export const SITE_VERIFICATION = __QUORIN_SITE__.verification;
