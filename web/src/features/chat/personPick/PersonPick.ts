// The person picker of the new-conversation and group-invite dialogs: a chips field, the list and its rows.
import './personPick.css';
export { PersonField, type ChosenPerson, type PersonFieldProps } from './PersonField';
export { PersonList, type PersonListProps } from './PersonList';
export { PersonRow, type PersonRowProps, type PickedPerson } from './PersonRow';
