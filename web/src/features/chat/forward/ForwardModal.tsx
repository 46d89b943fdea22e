// The sharing window: a message forwarded to up to five places, or, in its profile mode, a person's
// profile link.
import type { Message } from '../../../store';
import { ForwardMessage } from './ForwardMessage';
import { ShareProfile, type SharedProfile } from './ShareProfile';
import './forward.css';

export type ForwardModalProps = { onClose: () => void; portalRoot?: HTMLElement | null } & ({ message: Message; kind?: undefined } | { kind: 'profile'; profile: SharedProfile });

export function ForwardModal(props: ForwardModalProps) {
  if (props.kind === 'profile') return <ShareProfile profile={props.profile} onClose={props.onClose} portalRoot={props.portalRoot} />;
  return <ForwardMessage message={props.message} onClose={props.onClose} portalRoot={props.portalRoot} />;
}
