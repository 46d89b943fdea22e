// What a settings dialog's rail lists and what a page's head says.
import type { ReactNode } from 'react';

export interface SettingsNavItem {
  id: string;
  label: string;
  icon: ReactNode;
  badge?: number;
  тревога?: string;
  parent?: string;
  hints?: readonly string[];
}

export interface SettingsNavGroup {
  group: string;
  items: readonly SettingsNavItem[];
}

export interface SettingsPageHead {
  title: string;
  lead?: string;
  leadHidden?: boolean;
  parent?: { id: string; title: string };
}
