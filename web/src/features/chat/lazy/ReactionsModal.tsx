// Who reacted to a message, loaded when first opened.
export { default as ReactionsModal } from '../reactions/ReactionsModal';
