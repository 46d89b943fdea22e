// What the other features use of the accounts feature.
export { AccountPicker } from './AccountPicker';
export { AccountCompactList } from './AccountSwitcher';
