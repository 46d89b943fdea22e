// What the other features use of the home feature.
export { conversationName } from './conversationName';
export { friendActivity } from './friendActivity';
