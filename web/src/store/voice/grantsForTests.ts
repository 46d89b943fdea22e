// Room tokens and regional grants as the service would send them, for the grant tests.
import { ME } from '../core/restStubForTests';

export const GENERATION = '0f8fad5b-d9cb-469f-a165-70867728950e';
export const ROOM = 'vr_0f8fad5bd9cb469fa16570867728950e';
export const PROOF = 'a'.repeat(64);
export const CONNECTION = { region: 'msk', generation: GENERATION, revision: '7' } as const;
export const URL_MSK = 'wss://media-msk-1.quoval.ru/';

const segment = (value: unknown) => btoa(JSON.stringify(value)).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
export const token = (claims: Record<string, unknown>) => `${segment({ alg: 'HS256' })}.${segment(claims)}.c2ln`;
export const pageClaims = (overrides: Record<string, unknown> = {}) => ({
  sub: ME,
  video: { room: ROOM, roomJoin: true, canUpdateOwnMetadata: false },
  attributes: { 'quorin.page_proof': PROOF },
  ...overrides,
});
export const regionalGrant = (overrides: Record<string, unknown> = {}) => ({ url: URL_MSK, token: token(pageClaims()), connection: CONNECTION, ...overrides });
