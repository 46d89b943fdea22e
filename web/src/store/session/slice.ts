// The gateway connection as the frame shows it.
export interface SessionState {
  wsUp: boolean;
  everConnected: boolean;
  wsPing: number | null;
}

export const initialSessionState = (): SessionState => ({
  wsUp: false,
  everConnected: false,
  wsPing: null,
});
