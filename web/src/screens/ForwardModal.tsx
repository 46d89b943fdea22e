// Forwarding a message to up to five places.
export { ForwardModal } from '../chat/forward/ForwardModal';
