// One row of a menu.
import type { ReactNode } from 'react';

export interface MenuItem {
  label: string;
  icon?: ReactNode;
  hint?: string;
  trailing?: ReactNode;
  keyshortcuts?: string;
  ariaLabel?: string;
  tip?: string;
  sep?: boolean;
  danger?: boolean;
  disabled?: boolean;
  checked?: boolean;
  submenu?: MenuItem[];
  onClick?: () => void;
  уводит?: boolean;
  selectionToken?: () => unknown;
  предзагрузка?: string[];
}

/** One button of the row above a menu's items (the message menu's quick reactions). */
export interface QuickAction {
  key: string;
  label: string;
  content: ReactNode;
  onClick: () => void;
}
