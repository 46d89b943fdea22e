// The login-name change in flight or of unknown outcome, shared by every settings window, so that
// reopening the window cannot start a second change before the first is settled.
import { create } from 'zustand';

export interface UsernameOperation {
  actor: string;
  current: string | null;
  target: string;
  previous: string | null;
  expectedVersion: number;
  operationId: string;
  state: 'pending' | 'unknown';
  lastReadAt: number;
}

export const useUsernameOperation = create<{ operation: UsernameOperation | null; inFlight: boolean }>(() => ({ operation: null, inFlight: false }));

export function setUsernameOperation(operation: UsernameOperation | null, inFlight = false): void {
  useUsernameOperation.setState({ operation, inFlight });
}

export function markUsernameInFlight(inFlight: boolean): void {
  useUsernameOperation.setState({ inFlight });
}
