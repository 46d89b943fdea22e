export interface ReceivedEvent {
  headers: Record<string, string | string[] | undefined>;
  body: string;
  event: { id: string; type: string; timestamp: number; data: Record<string, unknown> };
}
export interface EventReceiver {
  url: string;
  received: ReceivedEvent[];
  close(): void;
}
export function startEventReceiver(): Promise<EventReceiver | null>;
