// A server whose first steps a person has put away, as their settings save would record it.
export function putFirstStepsAway(account, guildId) {
  const hidden = account?.settings?.hiddenChecklists ?? [];
  if (account && !hidden.includes(guildId)) account.settings = { ...account.settings, hiddenChecklists: [...hidden, guildId] };
}
