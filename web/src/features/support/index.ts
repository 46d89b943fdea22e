// The support view, loaded on demand by the frame while the view is "support".
export { SupportView } from './SupportView';
