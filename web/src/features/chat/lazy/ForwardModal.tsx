// Forwarding a message to up to five places.
export { ForwardModal } from '../forward/ForwardModal';
