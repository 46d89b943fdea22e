// Handlers that the session layer and the shop register with the service client.
export interface SessionOwner {
  lifetime: object;
  current(): boolean;
  authenticated: boolean;
  recheck(): Promise<void>;
}

export type OwnerFactory = (path: string) => SessionOwner;
export type OwnerHandler = (owner: SessionOwner) => Promise<unknown> | unknown;

export const registered: {
  unauthorized: OwnerHandler | null;
  ownerFactory: OwnerFactory | null;
  suspended: OwnerHandler | null;
  offShelf: (() => void) | null;
} = { unauthorized: null, ownerFactory: null, suspended: null, offShelf: null };

export function setUnauthorizedHandler(handler: OwnerHandler, ownerFactory?: OwnerFactory): void {
  registered.unauthorized = handler;
  registered.ownerFactory = ownerFactory ?? null;
}

export function setSuspendedHandler(handler: OwnerHandler): void {
  registered.suspended = handler;
}

export function setOffShelfHandler(handler: () => void): void {
  registered.offShelf = handler;
}
