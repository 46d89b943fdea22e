// The add-server dialog.
export { CreateGuildModal } from './CreateGuildModal';
