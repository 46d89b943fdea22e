// "Общее": icon, name and description with their unsaved bar, and the application's number.
import { useState } from 'react';
import { botApplicationSchema } from '../../../shared/wire/bots';
import { botPath, botPortalData } from '../../chat';
import type { TabProps } from './AppView';
import { CopyField } from './CopyField';
import { IconPicker } from './IconPicker';
import { StatusBar } from './StatusBar';
import { usePortalAction } from './usePortalAction';

const longDate = (iso: string) => new Date(iso).toLocaleDateString('ru-RU', { day: 'numeric', month: 'long', year: 'numeric' });

export function GeneralTab({ app, onSaved }: TabProps) {
  const [name, setName] = useState(app.name);
  const [description, setDescription] = useState(app.description);
  const [icon, setIcon] = useState(app.icon);
  const action = usePortalAction();
  const locked = action.busy || action.uncertain || app.disabled;
  const dirty = name !== app.name || description !== app.description || icon !== app.icon;
  const reset = () => {
    setName(app.name);
    setDescription(app.description);
    setIcon(app.icon);
  };
  const save = () =>
    action.run(async (signal, isCurrent) => {
      const next = await botPortalData(botApplicationSchema, botPath(app.id), 'PATCH', { name: name.trim(), description, icon }, signal);
      if (!isCurrent()) return;
      onSaved(next);
      setName(next.name);
      setDescription(next.description);
      setIcon(next.icon);
      return app.listed && !next.listed ? 'Сохранено. Без значка или с коротким описанием бот ушёл из каталога.' : 'Изменения сохранены.';
    });
  return (
    <div className="dev-tab-body">
      <section className="dev-box dev-section">
        <h4>Сведения о приложении</h4>
        <div className="dev-icon-row">
          <IconPicker title="Значок приложения" shape="rounded" size={96} name={name} seed={app.serviceId} path={icon} disabled={locked} onPicked={setIcon} onError={action.setError} />
          {icon ? (
            <button type="button" className="dev-button" disabled={locked} onClick={() => setIcon(null)}>
              Убрать значок
            </button>
          ) : null}
        </div>
        <label className="dev-field">
          <span className="dev-label">Название</span>
          <input className="dev-input" required maxLength={64} value={name} disabled={locked} onChange={(event) => setName(event.target.value)} />
        </label>
        <label className="dev-field">
          <span className="dev-label">Описание</span>
          <textarea className="dev-input" rows={4} maxLength={1000} value={description} disabled={locked} onChange={(event) => setDescription(event.target.value)} />
          <small className="dev-hint">{description.length} из 1000. Видно в окне добавления и в каталоге; для каталога — не короче 20 знаков.</small>
        </label>
      </section>
      <section className="dev-box dev-section">
        <h4>Номер приложения</h4>
        <p className="dev-hint">Он же client_id в ссылке для добавления.</p>
        <CopyField label="Номер приложения" value={app.id} />
        <p className="dev-hint">Создано {longDate(app.createdAt)}.</p>
      </section>
      {dirty ? (
        <div className="dev-unsaved" role="region" aria-label="Есть несохранённые изменения">
          <span>Есть несохранённые изменения</span>
          <button type="button" className="dev-button" disabled={action.busy} onClick={reset}>
            Сбросить
          </button>
          <button type="button" className="dev-button primary" disabled={locked || name.trim() === ''} onClick={save}>
            Сохранить
          </button>
        </div>
      ) : null}
      <StatusBar error={action.error} loading={action.busy ? 'Сохраняем…' : null} />
    </div>
  );
}
