// The staff console, loaded on demand by the frame while the view is "admin".
export { default as AdminView } from './AdminView';
