// When the application may distract: mentions, muted channels, interface sounds, system
// notifications and, in a browser, the tab's unread mark.
import { useState } from 'react';
import { isDesktopShell } from '../../../../services/bridge/nativeBridge';
import { notificationPermission, notificationPreference } from '../../../../services/push/notificationPreference';
import { setTabBadge, tabBadgeOn } from '../../../../window/tabBadgeInstall';
import { categoryEnabled, message, setCategoryEnabled, setSoundsEnabled, soundsEnabled, type SoundCategory } from '../../../sounds';
import { Section, Switch } from '../parts';
import { saveSetting, useSettings } from '../settingSave';
import { switchSystemNotifications } from './systemNotifications';

const SERVER_SWITCHES = [
  { key: 'ignoreEveryone', label: 'Игнорировать @everyone', desc: 'Общий призыв ко всем не будет подсвечивать канал красным.' },
  { key: 'ignoreRoleMentions', label: 'Отключить упоминания ролей', desc: 'Обращение к роли, которую вы носите, перестанет считаться обращением к вам. Личное @имя работает всегда.' },
  { key: 'hideMutedChannels', label: 'Скрыть заглушённые каналы', desc: 'Заглушённые каналы пропадут из списка. Открытый сейчас остаётся видимым всегда.' },
] as const;

const SOUND_SWITCHES: readonly { category: SoundCategory; label: string; desc: string; preview?: boolean }[] = [
  { category: 'сообщение', label: 'Звук нового сообщения', desc: 'Когда сообщение пришло не в тот канал, который вы читаете.', preview: false },
  {
    category: 'сообщение-в-открытом',
    label: 'Звук в открытом канале',
    desc: 'Обычно молчит: сообщение в канале, который вы смотрите, вы и так видите. Включите, если читаете вполглаза.',
    preview: true,
  },
  { category: 'звонок', label: 'Звонок при входящем', desc: 'Гудок собственного звонка это не выключает: он отвечает на ваше же нажатие.' },
];

function Sounds() {
  const [all, setAll] = useState(soundsEnabled);
  const [kinds, setKinds] = useState(() => Object.fromEntries(SOUND_SWITCHES.map((item) => [item.category, categoryEnabled(item.category)])));
  return (
    <>
      <Switch
        label="Звуковые эффекты"
        desc="Звуки входа/выхода из звонка, сообщений, мьюта."
        on={all}
        onToggle={(on) => {
          setSoundsEnabled(on);
          setAll(on);
          if (on) message(false);
        }}
      />
      {SOUND_SWITCHES.map((item) => (
        <Switch
          key={item.category}
          label={item.label}
          desc={item.desc}
          on={kinds[item.category]}
          disabled={!all}
          onToggle={(on) => {
            setCategoryEnabled(item.category, on);
            setKinds((before) => ({ ...before, [item.category]: on }));
            if (on && item.preview !== undefined) message(item.preview);
          }}
        />
      ))}
    </>
  );
}

export default function NotifPage() {
  const settings = useSettings();
  const shell = isDesktopShell();
  const [system, setSystem] = useState(notificationPreference);
  const [badge, setBadge] = useState(tabBadgeOn);
  return (
    <div className="set-page">
      <Section title="Упоминания">
        {SERVER_SWITCHES.map((item) => (
          <Switch key={item.key} label={item.label} desc={item.desc} on={settings[item.key] === true} onToggle={(on) => void saveSetting({ [item.key]: on })} />
        ))}
      </Section>
      <Section title="Звуки и уведомления">
        <Sounds />
        <Switch
          label={shell ? 'Уведомления Windows' : 'Системные уведомления'}
          desc="Тосты о звонках и новых сообщениях, когда окно не в фокусе."
          on={system}
          onToggle={(on) => void switchSystemNotifications(on, setSystem)}
        />
        {shell ? null : (
          <>
            <Switch
              label="Непрочитанное на вкладке браузера"
              desc="Число новых, входящий звонок и потеря связи — в названии и на значке вкладки, пока вы в другой."
              on={badge}
              onToggle={(on) => {
                setTabBadge(on);
                setBadge(on);
              }}
            />
            {system && notificationPermission() === 'denied' ? <p className="set-hint warn">Уведомления заблокированы в браузере — разрешите их в настройках сайта.</p> : null}
          </>
        )}
      </Section>
    </div>
  );
}
