// Edits of the onboarding questions: a fresh question, a fresh answer, and an answer's roles, of
// which at most five may be ticked.
import { JOIN_LIMITS } from '../../../shared/limits';
import type { GuildJoinSettings } from '../../../shared/wire/guildJoin';
import { newItemId } from './joinDraft';

export type OnboardingQuestion = GuildJoinSettings['onboarding'][number];
export type OnboardingOption = OnboardingQuestion['options'][number];

export const newOption = (): OnboardingOption => ({ id: newItemId(), label: '', roleIds: [] });
export const newOnboardingQuestion = (): OnboardingQuestion => ({ id: newItemId(), prompt: '', multi: true, required: false, options: [newOption()] });

export function toggledRole(option: OnboardingOption, roleId: string): OnboardingOption {
  if (option.roleIds.includes(roleId)) return { ...option, roleIds: option.roleIds.filter((id) => id !== roleId) };
  if (option.roleIds.length >= JOIN_LIMITS.rolesPerOption) return option;
  return { ...option, roleIds: [...option.roleIds, roleId] };
}
