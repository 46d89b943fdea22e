// Access tokens: minted for tests through the admin interface, checked on every join.
import { AccessToken, TokenVerifier } from 'livekit-server-sdk';
import { attributesOf, sourcesFromNames } from './sources.js';

export function createAuth(apiKey, apiSecret) {
  const verifier = new TokenVerifier(apiKey, apiSecret);
  return {
    async mint({ identity, room, name, ttl = '1h', canPublish = true, canSubscribe = true, canPublishData = true, canPublishSources, canUpdateOwnMetadata, attributes }) {
      const token = new AccessToken(apiKey, apiSecret, { identity, name, ttl, attributes });
      const optional = { ...(canPublishSources ? { canPublishSources } : {}), ...(canUpdateOwnMetadata !== undefined ? { canUpdateOwnMetadata } : {}) };
      token.addGrant({ room, roomJoin: true, canPublish, canSubscribe, canPublishData, ...optional });
      return token.toJwt();
    },
    // The grant of a joining participant, or the reason it is refused. The reason never quotes the token.
    async check(token) {
      if (!token) return { error: 'no access token' };
      let claims;
      try {
        claims = await verifier.verify(token);
      } catch (error) {
        return { error: `invalid token: ${error?.code ?? 'unverifiable'}` };
      }
      const video = claims.video ?? {};
      if (!video.roomJoin || typeof video.room !== 'string' || video.room === '') return { error: 'token has no room join grant' };
      if (typeof claims.sub !== 'string' || claims.sub === '') return { error: 'token has no identity' };
      const canPublishSources = video.canPublishSources === undefined ? [] : sourcesFromNames(video.canPublishSources);
      if (!canPublishSources) return { error: 'token names an unknown track source' };
      return {
        grant: {
          identity: claims.sub,
          name: typeof claims.name === 'string' ? claims.name : '',
          metadata: typeof claims.metadata === 'string' ? claims.metadata : '',
          attributes: attributesOf(claims.attributes),
          room: video.room,
          permission: {
            canPublish: video.canPublish !== false,
            canSubscribe: video.canSubscribe !== false,
            canPublishData: video.canPublishData !== false,
            canPublishSources,
            canUpdateMetadata: video.canUpdateOwnMetadata === true,
          },
        },
      };
    },
  };
}

// The token of a request: the Authorization header first, then the query the browser SDK uses.
export function tokenOf(request, url) {
  const header = request.headers.authorization ?? '';
  const bearer = /^Bearer\s+(\S+)$/i.exec(header);
  return bearer ? bearer[1] : (url.searchParams.get('access_token') ?? '');
}
