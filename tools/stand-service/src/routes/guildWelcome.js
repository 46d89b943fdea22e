// A newcomer's welcome in a server: the rules to accept and the onboarding questions whose answers
// hand out roles. Only members are welcomed; answers name known questions and options, a
// single-choice question takes one, a required one must be answered, and rules come first.
import { send } from '../http.js';
import { aboutGuild } from '../guildManage.js';
import { roleIdsOf } from '../guildRights.js';

const settingsOf = (guild) => ({ rules: [], onboarding: [], ...guild.joinSettings });
const acceptedOf = (guild) => (guild.rulesAccepted ??= new Set());
const answeredOf = (guild) => (guild.onboarded ??= new Set());

export const rulesPending = (guild, me) => settingsOf(guild).rules.length > 0 && !acceptedOf(guild).has(me);
const questionsFor = (guild, me) => (answeredOf(guild).has(me) ? [] : settingsOf(guild).onboarding);

/** What a joining answer says is waiting: rules to accept, questions to answer. */
export const welcomeOf = (guild, me) => ({ rules: rulesPending(guild, me), onboarding: questionsFor(guild, me).length > 0 });

/** The join form as a member reads it: their welcome, the questions without the roles they give. */
export function welcomeFormOf(guild, me) {
  const onboarding = questionsFor(guild, me).map(({ id, prompt, multi, required, options }) => ({ id, prompt, multi, required, options: options.map(({ id: optionId, label }) => ({ id: optionId, label })) }));
  return { guildId: guild.id, name: guild.name, icon: guild.icon ?? null, member: true, rulesPending: rulesPending(guild, me), rules: settingsOf(guild).rules, onboarding };
}

const forMembers = (guild, me) => (guild.members.has(me) ? null : { status: 403, error: 'not-a-member' });

const acceptRules = aboutGuild(
  'POST',
  /^\/api\/guilds\/([^/]+)\/rules\/accept$/,
  ({ res, guild, me }) => {
    acceptedOf(guild).add(me);
    return send(res, 200, { ok: true });
  },
  forMembers,
);

/** The role ids the answers give, or the refusal {error, field?}. */
function readAnswers(questions, answers) {
  if (!answers || typeof answers !== 'object' || Array.isArray(answers)) return { error: 'bad-request' };
  if (Object.keys(answers).some((id) => !questions.some((question) => question.id === id))) return { error: 'bad-request' };
  const roleIds = [];
  for (const question of questions) {
    const chosen = answers[question.id] ?? [];
    const options = Array.isArray(chosen) ? chosen.map((id) => question.options.find((option) => option.id === id)) : [undefined];
    if (options.includes(undefined) || new Set(chosen).size !== chosen.length || (!question.multi && options.length > 1)) return { error: 'bad-request', field: question.id };
    if (question.required && options.length === 0) return { error: 'onboarding-required', field: question.id };
    for (const option of options) roleIds.push(...option.roleIds);
  }
  return { roleIds };
}

const sendOnboarding = aboutGuild(
  'POST',
  /^\/api\/guilds\/([^/]+)\/onboarding$/,
  ({ res, guild, me, body }) => {
    if (rulesPending(guild, me)) return send(res, 403, { error: 'rules-pending' });
    const read = readAnswers(settingsOf(guild).onboarding, body?.answers);
    if (read.error) return send(res, 400, { error: read.error, ...(read.field ? { field: read.field } : {}) });
    const given = (guild.roles ?? []).filter((role) => read.roleIds.includes(role.id) && role.managed !== true).map((role) => role.id);
    if (given.length > 0) guild.memberRoles = { ...guild.memberRoles, [me]: [...new Set([...roleIdsOf(guild, me), ...given])] };
    answeredOf(guild).add(me);
    return send(res, 200, { ok: true });
  },
  forMembers,
);

export const guildWelcomePatterns = [acceptRules, sendOnboarding];
