// Streamer mode, then who sees and reaches the user, the adult-channel warning, the blocked and
// ignored people, the data export and the documents.
import { useEffect, useState } from 'react';
import { Avatar } from '../../../../kit/Avatar';
import { DocLink } from '../../../../kit/DocLink';
import { setStreamerMode, useStreamerMode } from '../../../../services/cache/streamerMode';
import { visibleInvisible } from '../../../../shared/wire/people';
import { loadBlocks, loadIgnores, unblockUser, unignoreUser, useApp, задатьВозрастВезде } from '../../../../store';
import { Choose, Section, Switch } from '../parts';
import { DataExportCard } from './DataExportCard';
import { saveSetting, useSettings } from '../settingSave';
import { useNow } from '../useNow';

const oneOf = <V extends string>(value: unknown, values: readonly V[], fallback: V): V => (values.includes(value as V) ? (value as V) : fallback);
const flag = (value: unknown, fallback: boolean): boolean => (typeof value === 'boolean' ? value : fallback);

function StreamerMode() {
  const { enabled, saveError, accountId } = useStreamerMode();
  return (
    <section className="set-section">
      <Switch
        label="Режим стримера"
        desc="Скрывает почту, ссылки приглашений и текст системных уведомлений на этом устройстве. Ссылку можно скопировать отдельной кнопкой."
        on={enabled}
        disabled={accountId === null}
        onToggle={setStreamerMode}
        note={saveError ? 'Настройка действует в этом окне. Сохранить её на устройстве не удалось.' : undefined}
        noteWarn
      />
    </section>
  );
}

function friendHint(all: boolean, guild: boolean, friends: boolean): string {
  if (all) return 'Пока открыто «Все», два переключателя ниже ничего не меняют — и поэтому выключены.';
  if (guild || friends) return 'Остальные получат отказ, который не называет, какой именно круг открыт: иначе он подсказывал бы, как настройку обойти.';
  return 'Сейчас заявку не сможет прислать никто. Ответить на уже пришедшую это не мешает.';
}

function People({ kind }: { kind: 'blocked' | 'ignored' }) {
  const list = useApp((state) => state[kind]) as { steamId64?: unknown; name?: unknown; avatar?: unknown }[];
  const [busy, setBusy] = useState<string | null>(null);
  const label = kind === 'blocked' ? 'Разблокировать' : 'Перестать игнорировать';
  if (list.length === 0) {
    return <p className="set-hint">{kind === 'blocked' ? 'Никого. Заблокировать можно из профиля или правым щелчком по имени.' : 'Никого. Игнорировать можно из профиля или правым щелчком по имени.'}</p>;
  }
  return (
    <ul className="set-people">
      {list.map((person) => {
        const id = String(person.steamId64);
        const name = typeof person.name === 'string' ? person.name : id;
        return (
          <li key={id} className="set-person">
            <Avatar name={name} seed={id} src={typeof person.avatar === 'string' ? person.avatar : null} size={32} />
            <span>{name}</span>
            <button
              type="button"
              className="button small"
              aria-busy={busy === id || undefined}
              disabled={busy !== null}
              onClick={() => {
                setBusy(id);
                // The store's action explains a refusal or an unconfirmed change itself.
                void (kind === 'blocked' ? unblockUser(id) : unignoreUser(id)).finally(() => setBusy(null));
              }}
            >
              {label}
            </button>
          </li>
        );
      })}
    </ul>
  );
}

export default function PrivacyPage() {
  const settings = useSettings();
  const возрастВезде = useApp((state) => state.возрастВезде);
  const now = useNow();
  useEffect(() => {
    void loadBlocks();
    void loadIgnores();
  }, []);
  const invisible = visibleInvisible(settings, now) === true;
  const hideActivity = flag(settings.hideActivity, false);
  const all = flag(settings.frEveryone, true);
  const guild = flag(settings.frGuildMembers, true);
  const friends = flag(settings.frFriendsOfFriends, true);
  const save = (patch: Record<string, unknown>) => void saveSetting(patch);
  return (
    <div className="set-page">
      <StreamerMode />
      <Section
        title="Кто видит мой профиль"
        hint="Имя со стилем, аватарка с рамкой, статус, Steam ID и звание видны всегда, а на общем сервере — ещё роли и дата прихода. Прячется то, что вы написали о себе: анкета, местоимения, баннер, оформление карточки и анимация аватара в ней, виджеты, общие друзья, игры и дата регистрации."
      >
        <Choose
          label="Кто видит мой полный профиль"
          value={oneOf(settings.profileVisibility, ['everyone', 'small', 'friends'], 'everyone')}
          onPick={(profileVisibility) => save({ profileVisibility })}
          options={[
            { value: 'everyone', label: 'Друзья и все серверы', desc: 'Анкету, вишлист, баннер и общих друзей видит каждый, с кем у вас есть общий сервер.' },
            { value: 'small', label: 'Друзья и небольшие серверы', desc: 'То же, но только на серверах меньше 100 участников — там, где вас правда знают.' },
            { value: 'friends', label: 'Только друзья', desc: 'Остальные увидят имя, аватарку и статус — как в списке участников.' },
          ]}
        />
      </Section>
      <Section title="Кто может писать и звонить" hint="Уже открытые переписки останутся — настройка касается только новых.">
        <Choose
          label="Кто может начать со мной разговор"
          value={oneOf(settings.dmFrom, ['everyone', 'friends'], 'everyone')}
          onPick={(dmFrom) => save({ dmFrom })}
          options={[
            { value: 'everyone', label: 'Все с общих серверов', desc: 'Написать и позвонить может каждый, с кем у вас есть общий сервер.' },
            { value: 'friends', label: 'Только друзья', desc: 'Незнакомый человек с общего сервера не сможет ни написать первым, ни позвонить.' },
          ]}
        />
      </Section>
      <Section title="Кто может добавить меня в друзья" hint={friendHint(all, guild, friends)}>
        <Switch label="Все" desc="Самый широкий круг: он включает в себя оба следующих, и пока он открыт, они ничего не решают." on={all} onToggle={(frEveryone) => save({ frEveryone })} />
        <Switch label="Участники моих серверов" desc="Тот, с кем у вас есть общий сервер." on={guild} disabled={all} onToggle={(frGuildMembers) => save({ frGuildMembers })} />
        <Switch label="Друзья моих друзей" desc="Тот, у кого есть с вами хотя бы один общий друг." on={friends} disabled={all} onToggle={(frFriendsOfFriends) => save({ frFriendsOfFriends })} />
      </Section>
      <Section title="Присутствие">
        <div className="set-card">
          <Switch label="Невидимый режим" desc="Друзья видят вас офлайн, активность скрыта." on={invisible} onToggle={(on) => save({ invisible: on, invisibleUntil: null })} />
          <Switch
            label="Скрывать активность"
            desc={
              invisible
                ? 'Сейчас не действует: в невидимом режиме вас не видно вовсе.'
                : 'Не показывать, в какой игре или голосовом канале вы находитесь. В самом канале вас видно всегда — там вас слышно.'
            }
            on={hideActivity}
            disabled={invisible}
            onToggle={(on) => save({ hideActivity: on })}
          />
          <Switch
            label="Показывать, что я в разговоре"
            desc={
              invisible
                ? 'Сейчас не действует: в невидимом режиме вас не видно вовсе.'
                : hideActivity
                  ? 'Сейчас не действует: активность скрыта полностью.'
                  : 'Друзьям видно, что вы в голосовом канале или в звонке. В самом канале вас видно всегда — там вас слышно.'
            }
            on={!invisible && !hideActivity && flag(settings.showVoiceActivity, true)}
            disabled={invisible || hideActivity}
            onToggle={(on) => save({ showVoiceActivity: on })}
          />
        </div>
      </Section>
      <Section title="Кто может найти меня поиском" hint="Касается только поиска по имени. В списке участников, группах и ваших сообщениях вас видно при любом выборе.">
        <Choose
          label="Поиск по имени и @нику"
          value={oneOf(settings.findable, ['everyone', 'mutual', 'nobody'], 'everyone')}
          onPick={(findable) => save({ findable })}
          options={[
            { value: 'everyone', label: 'Все', desc: 'Как сейчас: вас найдёт любой, кто наберёт часть вашего имени.' },
            { value: 'mutual', label: 'Только свои', desc: 'Друзья, люди с общих серверов и те, с кем у вас есть переписка. Остальные вас не найдут.' },
            { value: 'nobody', label: 'Никто', desc: 'Поиском вас не найти вовсе. Написать вам по-прежнему смогут те, кто уже видит вас в общем сервере или переписке.' },
          ]}
        />
      </Section>
      <Section title="Кто видит меня в «активных»" hint="Заблокированные не видят вас здесь при любом выборе.">
        <Choose
          label="Кому показывать, что я сейчас в сети и чем занимаюсь"
          value={oneOf(settings.activityAudience, ['friends', 'met', 'none'], 'friends')}
          onPick={(activityAudience) => save({ activityAudience })}
          options={[
            { value: 'friends', label: 'Только друзья', desc: 'Как сейчас: в списке «кто активен» вас видят те, кого вы добавили.' },
            { value: 'met', label: 'Друзья и собеседники по голосовым', desc: 'Плюс люди, с которыми вы проводили время в разговорах. Их список у вас личный, и увидеть его никто не может.' },
            { value: 'none', label: 'Никто', desc: 'Вас не будет в этом списке ни у кого. В списке друзей вы остаётесь — спрятаться целиком помогает невидимка.' },
          ]}
        />
      </Section>
      <Section title="Каналы 18+">
        <Switch
          label="Предупреждать перед каналами 18+"
          desc="Перед первым входом в канал для взрослых — вопрос о возрасте. Действует на этом устройстве."
          on={!возрастВезде}
          onToggle={(on) => задатьВозрастВезде(!on)}
        />
      </Section>
      <Section title="Заблокированные" hidden>
        <People kind="blocked" />
      </Section>
      <Section title="Игнорируемые" hidden>
        <p className="set-hint">Их сообщения свёрнуты, а уведомления, звонки и заявки от них вас не беспокоят. Они об этом не знают, дружба и переписка остаются.</p>
        <People kind="ignored" />
      </Section>
      <Section title="Ваши данные">
        <DataExportCard />
      </Section>
      <nav className="set-links" aria-label="Документы">
        <DocLink href="/terms">Пользовательское соглашение</DocLink>
        <DocLink href="/community-guidelines">Правила сообщества</DocLink>
        <DocLink href="/privacy">Политика конфиденциальности</DocLink>
      </nav>
    </div>
  );
}
