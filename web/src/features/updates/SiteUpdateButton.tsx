// The title bar's button in a browser: a new site version is waiting, and the page reloads at a
// quiet moment, on the user's word, or after the call.
import { ArrowCircleUp } from '@phosphor-icons/react';
import { useState } from 'react';
import { isBusy } from './busy';
import { RestartQuestion } from './RestartQuestion';
import { applySiteUpdate, useSiteUpdate } from './siteUpdate';
import './updates.css';

const TITLE = 'Обновление сайта';

export function SiteUpdateButton() {
  const waiting = useSiteUpdate((state) => state.waiting);
  const deferred = useSiteUpdate((state) => state.deferred);
  const [open, setOpen] = useState(false);
  const [asking, setAsking] = useState(false);
  if (!waiting) return null;
  const reload = () => (isBusy() ? setAsking(true) : void applySiteUpdate());
  return (
    <div className="title-update">
      <button type="button" className="icon-button" aria-label={TITLE} data-tip={TITLE} data-tip-side="bottom" aria-expanded={open} onClick={() => setOpen(!open)}>
        <ArrowCircleUp size={16} />
      </button>
      {open ? (
        <div className="title-update-banner" role="dialog" aria-label="Сайт обновился">
          <strong>Сайт обновился</strong>
          <p>{deferred ? 'Перезагрузим, когда закончится звонок' : 'Перезагрузите страницу, чтобы взять свежую версию'}</p>
          <div className="title-update-actions">
            {deferred ? (
              <button type="button" onClick={() => useSiteUpdate.setState({ deferred: false })}>
                Не перезагружать после звонка
              </button>
            ) : (
              <button type="button" className="primary" onClick={reload}>
                Перезагрузить
              </button>
            )}
          </div>
          {asking ? (
            <RestartQuestion
              kind="site"
              onCancel={() => setAsking(false)}
              onNow={() => {
                setAsking(false);
                void applySiteUpdate();
              }}
              onAfterCall={() => {
                setAsking(false);
                useSiteUpdate.setState({ deferred: true });
              }}
            />
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
