// What the frame uses of the events window: the properties its lazy part takes.
export type { GuildEventsModalProps } from './GuildEventsModal';
