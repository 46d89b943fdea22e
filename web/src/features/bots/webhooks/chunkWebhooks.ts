// The webhook list loads only when a page shows it, or when a pointer or focus nears its button.
import { preloadChunk } from '../../../kit/chunks';

export const WEBHOOKS_CHUNK = 'вебхуки';
export const loadWebhooks = (): void => preloadChunk(WEBHOOKS_CHUNK);
