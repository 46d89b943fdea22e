// What the other features use of the bot platform's screens.
export { default as DeveloperPortal } from './portal/DeveloperPortal';
export type { WebhooksController, WebhooksManagerProps } from './webhooks/WebhooksManager';
