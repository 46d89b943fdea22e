// A test-only page: the settings frame on a demo dialog, with drafts, rows and the select, so the
// browser tests can see them laid out. Never part of the shipped client.
import { Bell, Devices, Lock, Microphone, PaintBrush, User } from '@phosphor-icons/react';
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../src/app/app.css';
import '../../src/app/frame.css';
import { ChoiceRows } from '../../src/kit/ChoiceRows';
import { ColorPicker } from '../../src/kit/ColorPicker';
import { PrivateValue } from '../../src/kit/PrivateValue';
import { SelectBox } from '../../src/kit/SelectBox';
import { SettingRange } from '../../src/kit/SettingRange';
import { Toggle } from '../../src/kit/Toggle';
import { UnsavedBar } from '../../src/kit/UnsavedBar';
import type { SettingsNavGroup } from '../../src/features/settings/frame/navigation';
import { SettingsShell } from '../../src/features/settings/frame/SettingsShell';
import { draftPatch } from '../../src/features/settings/frame/settingsDraft';
import { useUnsavedGuard } from '../../src/features/settings/frame/useUnsavedGuard';

const params = new URLSearchParams(location.search);
if (params.get('theme')) document.documentElement.setAttribute('data-тема', params.get('theme') as string);

const GROUPS: SettingsNavGroup[] = [
  {
    group: 'Настройки пользователя',
    items: [
      { id: 'account', label: 'Моя учётная запись', icon: <User size={18} /> },
      { id: 'privacy', label: 'Конфиденциальность', icon: <Lock size={18} />, badge: 3 },
      { id: 'devices', label: 'Устройства', icon: <Devices size={18} />, parent: 'privacy' },
    ],
  },
  {
    group: 'Настройки приложения',
    items: [
      { id: 'voice', label: 'Голос и видео', icon: <Microphone size={18} />, тревога: 'Микрофон не найден' },
      { id: 'look', label: 'Внешний вид', icon: <PaintBrush size={18} /> },
      { id: 'notify', label: 'Уведомления', icon: <Bell size={18} />, badge: 120 },
    ],
  },
];

const ONE: SettingsNavGroup[] = [{ group: '', items: [{ id: 'voice', label: 'Права канала', icon: <Lock size={18} /> }] }];

const HEADS: Record<string, { title: string; lead?: string; parent?: { id: string; title: string } }> = {
  account: { title: 'Моя учётная запись', lead: 'Имя, почта и вход в учётную запись.' },
  privacy: { title: 'Конфиденциальность', lead: 'Кто может писать вам и что видят другие.' },
  devices: { title: 'Устройства', lead: 'Где сейчас открыт ваш вход.', parent: { id: 'privacy', title: 'Конфиденциальность' } },
  voice: { title: 'Голос и видео', lead: 'Микрофон, звук и режим ввода.' },
  look: { title: 'Внешний вид', lead: 'Тема, плотность и масштаб.' },
  notify: { title: 'Уведомления', lead: 'Что и как сообщать.' },
};

const DEVICES = [
  { value: 'default', label: 'По умолчанию' },
  { value: 'usb', label: 'USB-микрофон', hint: 'подключён' },
  { value: 'head', label: 'Гарнитура', hint: 'Bluetooth' },
  { value: 'web', label: 'Микрофон веб-камеры' },
];

interface Voice {
  [key: string]: unknown;
  device: string;
  mode: string;
  volume: number;
  echo: boolean;
  noise: boolean;
}
const SAVED: Voice = { device: 'default', mode: 'voice', volume: 100, echo: true, noise: false };

function VoicePage({ draft, change }: { draft: Voice; change: (patch: Partial<Voice>) => void }) {
  return (
    <>
      <section className="set-section">
        <h3 className="set-h">Устройства</h3>
        <div className="set-card">
          <div className="set-row">
            <SelectBox label="Устройство ввода" value={draft.device} options={DEVICES} onChange={(device) => change({ device })} />
          </div>
          <div className="set-row">
            <SettingRange подпись="Громкость микрофона" значение={draft.volume} умолчание={100} min={0} max={200} step={5} единица="%" деления={[50, 100, 150]} onИзменить={(volume) => change({ volume })} onОтпустить={(volume) => change({ volume })} />
          </div>
        </div>
      </section>
      <section className="set-section">
        <h3 className="set-h">Режим ввода</h3>
        <ChoiceRows
          label="Режим ввода"
          value={draft.mode}
          onPick={(mode) => change({ mode })}
          options={[
            { value: 'voice', label: 'Активация по голосу', desc: 'Микрофон включается, когда вы говорите.' },
            { value: 'ptt', label: 'Режим рации', desc: 'Говорите, пока держите клавишу.' },
          ]}
        />
      </section>
      <section className="set-section">
        <h3 className="set-h">Обработка голоса</h3>
        <div className="set-card">
          <Toggle label="Эхоподавление" desc="Убирает из микрофона звук ваших колонок." on={draft.echo} onToggle={(echo) => change({ echo })} />
          <Toggle label="Шумоподавление" desc="Глушит клавиатуру, вентилятор и улицу." on={draft.noise} onToggle={(noise) => change({ noise })} note="Нагружает процессор сильнее обычного." noteWarn />
        </div>
      </section>
      <section className="set-section">
        <h3 className="set-h">Проверка</h3>
        <div className="set-card">
          <p className="set-row">Скажите что-нибудь — вы услышите себя с небольшой задержкой.</p>
        </div>
      </section>
    </>
  );
}

function PlainPage({ id, onOpen }: { id: string; onOpen: (id: string) => void }) {
  const [flags, setFlags] = useState({ a: true, b: false, c: true });
  return (
    <>
      {id === 'account' ? (
        <section className="set-section">
          <h3 className="set-h">Учётная запись</h3>
          <div className="set-card">
            <p className="set-row">
              Почта: <PrivateValue label="Почта" value="lena@example.ru" />
            </p>
          </div>
        </section>
      ) : null}
      {id === 'privacy' ? (
        <section className="set-section">
          <h3 className="set-h" data-подстраницы="devices">
            Вход и устройства
          </h3>
          <div className="set-card">
            <button type="button" className="button" onClick={() => onOpen('devices')}>
              Открыть устройства
            </button>
          </div>
        </section>
      ) : null}
      {['Основное', 'Сообщения', 'Дополнительно'].map((heading, index) => (
        <section key={heading} className="set-section">
          <h3 className="set-h">{heading}</h3>
          <div className="set-card">
            {(['a', 'b', 'c'] as const).map((key, row) => (
              <Toggle
                key={key}
                label={['Показывать превью ссылок', 'Разрешить сообщения от участников серверов', 'Звук при новом сообщении'][(row + index) % 3]}
                desc="Можно изменить в любой момент."
                on={flags[key]}
                onToggle={(on) => setFlags({ ...flags, [key]: on })}
              />
            ))}
          </div>
        </section>
      ))}
    </>
  );
}

function Demo() {
  const one = params.has('one');
  const [active, setActive] = useState(params.get('page') ?? (one ? 'voice' : 'voice'));
  const [open, setOpen] = useState(true);
  const [draft, setDraft] = useState<Voice>(SAVED);
  const [saved, setSaved] = useState<Voice>(SAVED);
  const dirty = Object.keys(draftPatch(saved, draft, saved).patch).length > 0;
  const guard = useUnsavedGuard(dirty);
  if (!open) return <p id="closed">Окно закрыто</p>;
  return (
    <SettingsShell
      title="Настройки"
      groups={one ? ONE : GROUPS}
      active={active}
      onSelect={setActive}
      onClose={() => setOpen(false)}
      head={HEADS[active]}
      начатьСоСписка
      можноЗакрыть={guard.можноЗакрыть}
      дрожь={guard.тревога}
      плашка={<UnsavedBar open={dirty} тревога={guard.тревога} сохраняется={false} onReset={() => setDraft(saved)} onSave={() => setSaved(draft)} />}
    >
      {active === 'voice' ? <VoicePage draft={draft} change={(patch) => setDraft({ ...draft, ...patch })} /> : <PlainPage id={active} onOpen={setActive} />}
    </SettingsShell>
  );
}

function FlipDemo() {
  const [value, setValue] = useState('default');
  // 200 px of window under the button, 500 above it.
  return (
    <div style={{ position: 'fixed', left: 40, bottom: 200, width: 240 }}>
      <SelectBox label="Устройство ввода" value={value} options={DEVICES} onChange={setValue} />
    </div>
  );
}

function ColourDemo() {
  const [colour, setColour] = useState('#1597e5');
  return (
    <div style={{ padding: 24, display: 'flex', gap: 12, alignItems: 'center' }}>
      <span id="chosen" style={{ width: 32, height: 32, borderRadius: 8, background: colour }} />
      <ColorPicker at={{ x: 24, y: 72 }} value={colour} фоны предложения={['#c84f3a', '#e8b04c', '#3a6ec8']} recent={['#2fc2a8', '#7e4a9e']} onPreview={setColour} onCommit={setColour} onClose={() => undefined} />
    </div>
  );
}

const DEMOS: Record<string, typeof Demo> = { flip: FlipDemo, colour: ColourDemo };
const Shown = DEMOS[params.get('demo') ?? ''] ?? Demo;
createRoot(document.getElementById('demo') as HTMLElement).render(<Shown />);
