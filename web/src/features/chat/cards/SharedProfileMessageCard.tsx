// The card of a profile shared in a message: the profile feature reads and draws it; a message still
// on its way reads nothing yet.
import { SharedProfileCard } from '../../profile';
import type { Message } from '../../../store';
import './cards.css';

export function SharedProfileMessageCard({ message, id }: { message: Message; id: string; viewerId: string | null }) {
  return <SharedProfileCard id={id} pending={message.pending === true} />;
}
