// Whether the user hid the members column on wide screens; kept on the device.
import { create } from 'zustand';

const HIDDEN_KEY = 'quoval_members_hidden';

function readHidden(): boolean {
  try {
    return localStorage.getItem(HIDDEN_KEY) === '1';
  } catch {
    return false;
  }
}

export const useMembersColumn = create<{ hidden: boolean }>()(() => ({ hidden: readHidden() }));

export function toggleMembersColumn(): void {
  const hidden = !useMembersColumn.getState().hidden;
  useMembersColumn.setState({ hidden });
  try {
    if (hidden) localStorage.setItem(HIDDEN_KEY, '1');
    else localStorage.removeItem(HIDDEN_KEY);
  } catch {
    // Without storage the choice lasts until the page reloads.
  }
}
