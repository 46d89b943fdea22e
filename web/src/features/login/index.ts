// What the other features use of the login feature.
export { signInSaved } from './savedAccountSignIn';
