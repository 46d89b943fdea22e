// Where the user's own cosmetics show on this screen and whether other people's are drawn. The five
// keys always travel together, so a save never mixes a confirmed and an unconfirmed set.
import { useRef, useState } from 'react';
import { lookSettings } from '../../../../kit/appearance';
import { useSession } from '../../../../services/session/useSession';
import { openProfileEditor, saveSettings, settingsProjection } from '../../../../store';
import { pageToast } from '../pageToast';
import { Choose, Section, Switch } from '../parts';
import { saveFailureText, useSettings } from '../settingSave';

const KEYS = ['perksPanel', 'perksMotion', 'perksProfileFx', 'nameDecorations', 'perksOthers'] as const;
type Key = (typeof KEYS)[number];
const SWITCHES = {
  perksPanel: ['Показывать в плашке слева снизу', 'Подложка имени или фон профиля под вашим именем и кнопками микрофона. Видно только вам — у других ваше оформление остаётся.'],
  perksProfileFx: ['Эффект при открытии профиля', 'Волна частиц коллекции, когда открываете карточку человека и наводите на неё курсор.'],
  nameDecorations: ['Подложки и стили имён', 'Фон под именем в списках и шрифт, цвет и эффект ника. Та же настройка, что «Показывать оформление имён» в специальных возможностях.'],
  perksOthers: ['Рамки лиц и фоны профилей', 'Объёмные рамки у аватарок других людей, фон и эффект их карточек. Ваше собственное оформление остаётся.'],
} as const;

export default function PerksPage() {
  const settings = useSettings();
  const account = useSession((state) => state.user?.steamId64 ?? null);
  const [, redraw] = useState(0);
  const edits = useRef<Partial<Record<Key, number>>>({});
  const projection = settingsProjection(KEYS);
  const look = lookSettings({ ...settings, ...projection.правки });
  const locked = account === null || projection.неопределённо;

  const edit = (key: Key, value: unknown) => {
    if (locked || look[key] === value) return;
    const serial = (edits.current[key] ?? 0) + 1;
    edits.current[key] = serial;
    const full = { ...Object.fromEntries(KEYS.map((name) => [name, look[name]])), [key]: value };
    const superseded = () => edits.current[key] !== serial || useSession.getState().user?.steamId64 !== account;
    saveSettings(full)
      .then((outcome) => {
        if (!outcome.ok && !superseded()) pageToast('Настройки', saveFailureText(outcome, 'Не удалось сохранить настройку.'), 'приватность');
      })
      .catch(() => void (superseded() || pageToast('Настройки', 'Не удалось подтвердить сохранение настройки.', 'приватность')))
      .finally(() => redraw((n) => n + 1));
    redraw((n) => n + 1);
  };

  const flag = (key: keyof typeof SWITCHES) => (
    <Switch label={SWITCHES[key][0]} desc={SWITCHES[key][1]} on={look[key]} disabled={locked} onToggle={(on) => edit(key, on)} />
  );

  return (
    <div className="set-page">
      <p className="set-hint">
        Как ваше оформление и оформление других людей выглядит на этом экране. Что видят другие, меняется в редакторе профиля.{' '}
        <button type="button" className="set-link" data-поиск-нет="" onClick={() => openProfileEditor()}>
          Изменить своё оформление
        </button>
      </p>
      {projection.неопределённо ? (
        <p className="set-status" role="status">
          Сохранение не подтверждено. Новые изменения пока недоступны.{projection.снимокНеизвестнойПравкиДоступен ? ' Показан предпросмотр этого окна.' : ''}
        </p>
      ) : null}
      <Section title="Моё оформление">
        {flag('perksPanel')}
      </Section>
      <Section title="Как показывать">
        <Choose
          label="Движение оформления"
          value={look.perksMotion}
          disabled={locked}
          onPick={(value) => edit('perksMotion', value)}
          options={[
            { value: 'наведение', label: 'При наведении' },
            { value: 'никогда', label: 'Никогда' },
          ]}
        />
        <p className="set-hint">Рамки, подложки и имена: «При наведении» — анимация под курсором, «Никогда» — неподвижный кадр. Настройка уменьшения движения имеет приоритет.</p>
        {flag('perksProfileFx')}
      </Section>
      <Section title="Оформление других">
        {flag('nameDecorations')}
        {flag('perksOthers')}
      </Section>
    </div>
  );
}
