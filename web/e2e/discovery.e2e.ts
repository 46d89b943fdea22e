// Entering servers from the rail against the stand-in: the directory searched and a listed server
// joined, its welcome passed (rules, then a question that gives a role), and a new server created
// from a template with exactly its channels. Pictures go to build/shots/ in both themes and at 420 px.
import { expect, it } from 'vitest';
import { ALICE } from './cinemaManager';
import { seededSignedIn, useHarness } from './harness';
import { themeShots } from './themeShots';

const h = useHarness();
type Guild = { members: Set<string>; memberRoles?: Record<string, string[]>; categories?: { id: string; name: string }[]; channels?: { name: string; categoryId?: string | null }[] };
const guilds = () => h.service.state.guilds as unknown as Map<string, Guild & Record<string, unknown>>;
const profile = (description: string, traits: string[], bannerColor: string) => ({ description, traits, bannerColor, banner: null, animatedBanner: null, inviteSplash: null, private: false, revision: 1, pictures: new Map() });

function list(id: string, name: string, members: number, fields: Record<string, unknown>) {
  guilds().set(id, {
    id,
    name,
    ownerId: '76561198000000002',
    online: Math.ceil(members / 3),
    members: new Set(Array.from({ length: members }, (_, index) => `7656119800009${String(index).padStart(4, '0')}`)),
    channels: [{ id: `${id}1`, guildId: id, name: 'общий', type: 'text', position: 0, topic: null }],
    joinSettings: { mode: 'invite', discoverable: true, widget: false, rules: [], questions: [], onboarding: [] },
    ...fields,
  } as never);
}

it('finds a server, passes its welcome, and creates one from a template', async () => {
  await seededSignedIn(h);
  // The directory holds this journey's servers alone: the lived-in ones leave it.
  for (const [id, guild] of guilds()) if ((guild.joinSettings as { discoverable?: boolean } | undefined)?.discoverable) guilds().delete(id);
  list('915000000000000001', 'Шахматный клуб', 48, {
    publicProfile: profile('Блиц по средам <img src=x onerror=alert(1)>', ['Шахматы', 'Турниры'], '#2f6f5e'),
    roles: [{ id: 'r-blitz', guildId: '915000000000000001', name: 'Блиц', color: null, position: 1, permissions: 0 }],
    joinSettings: {
      mode: 'invite',
      discoverable: true,
      widget: false,
      rules: ['Уважайте соперника.', 'Без подсказок во время партии.'],
      questions: [],
      onboarding: [{ id: 'pace', prompt: 'Какой контроль любите?', multi: false, required: true, options: [{ id: 'blitz', label: 'Блиц', roleIds: ['r-blitz'] }, { id: 'classic', label: 'Классика', roleIds: [] }] }],
    },
  });
  list('915000000000000002', 'Шахматные задачи', 12, { publicProfile: profile('Этюды и задачи на каждый день.', ['Шахматы'], '#5b4a8a') });
  list('915000000000000003', 'Настолки по выходным', 30, { publicProfile: profile('Собираемся играть в субботу.', ['Настольные игры'], '#8a5b2f'), joinSettings: { mode: 'apply', discoverable: true, widget: false, rules: [], questions: [], onboarding: [] } });

  await h.page.getByRole('button', { name: 'Найти сервер' }).click();
  const directory = h.page.getByRole('dialog', { name: 'Найти сервер' });
  await directory.getByText('3 сервера в каталоге').waitFor();
  await directory.getByRole('searchbox', { name: 'Поиск серверов' }).fill('шахм');
  await directory.getByText('Нашлось: 2 сервера').waitFor();
  const club = directory.getByRole('article', { name: 'Шахматный клуб' });
  await club.getByText('Блиц по средам <img src=x onerror=alert(1)>').waitFor();
  await themeShots(h.page, 'server-discovery');
  await h.page.setViewportSize({ width: 420, height: 800 });
  await themeShots(h.page, 'server-discovery-narrow');
  await h.page.setViewportSize({ width: 1280, height: 800 });

  await club.getByRole('button', { name: 'Вступить' }).click();
  const welcome = h.page.getByRole('dialog', { name: 'Добро пожаловать на «Шахматный клуб»' });
  await welcome.getByText('Без подсказок во время партии.').waitFor();
  await themeShots(h.page, 'guild-welcome-rules');
  await welcome.getByRole('button', { name: 'Принимаю правила' }).click();
  await welcome.getByRole('button', { name: 'Готово' }).click();
  await welcome.getByText('Выберите хотя бы один ответ.').waitFor();
  await welcome.getByRole('button', { name: 'Блиц' }).click();
  await h.page.setViewportSize({ width: 420, height: 800 });
  await themeShots(h.page, 'guild-welcome-questions-narrow');
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await welcome.getByRole('button', { name: 'Готово' }).click();
  await welcome.waitFor({ state: 'detached' });
  expect(guilds().get('915000000000000001')?.memberRoles?.[ALICE]).toEqual(['r-blitz']);

  await h.page.getByRole('button', { name: 'Создать сервер' }).click();
  const create = h.page.getByRole('dialog', { name: 'Создайте свой сервер' });
  await create.getByRole('button', { name: /^Школьный клуб/ }).waitFor();
  await themeShots(h.page, 'create-guild');
  await create.getByRole('button', { name: /^Школьный клуб/ }).click();
  const named = h.page.getByRole('dialog', { name: 'Персонализируйте свой сервер' });
  await named.getByRole('textbox', { name: 'Название сервера' }).fill('Клуб робототехники');
  await h.page.setViewportSize({ width: 420, height: 860 });
  await themeShots(h.page, 'create-guild-name-narrow');
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await named.getByRole('button', { name: 'Создать' }).click();
  await named.waitFor({ state: 'detached' });
  await h.page.getByRole('navigation', { name: 'Каналы сервера Клуб робототехники' }).getByText('добро-пожаловать').waitFor();
  const made = [...guilds().values()].find((guild) => guild.name === 'Клуб робототехники');
  expect(made?.channels?.map((channel) => channel.name)).toEqual(['добро-пожаловать', 'объявления', 'общий', 'встречи', 'идеи', 'Собрание', 'Кружок']);
});
