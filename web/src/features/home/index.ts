// What the other features use of the home feature.
export { friendActivity } from './friendActivity';
