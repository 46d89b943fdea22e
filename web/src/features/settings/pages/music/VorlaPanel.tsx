// The sibling music service's panel: the linked account with the way to unlink it, or the link
// with its progress and failures.
import { useState } from 'react';
import { VORLA_GRANTS_NOTE } from '../../../../shared/musicCards';
import { useVorlaConfig } from '../../../../services/vorla/vorlaConfig';
import { useVorlaLinkFlow } from '../../../../services/vorla/vorlaLink';
import { dropVorlaSession, useVorlaSession } from '../../../../services/vorla/vorlaSession';
import { vorlaLinkRefusalText } from '../../../../services/refusals/communityRefusalTexts';
import { Section } from '../parts';

function status(phase: string, failureText: string | null, expired: boolean): string {
  if (phase === 'waiting') return 'Подтвердите в окне Vorla — оно открылось в браузере.';
  if (phase === 'exchanging') return 'Подключаем Vorla…';
  if (failureText) return failureText;
  return expired ? 'Привязка Vorla снята — подключите заново' : 'Слушайте треки из чата прямо здесь — звук идёт через ваш аккаунт Vorla.';
}

export function VorlaPanel() {
  const configured = useVorlaConfig((state) => state.config !== null);
  const { account, expired } = useVorlaSession();
  const flow = useVorlaLinkFlow();
  const [unlinkFailed, setUnlinkFailed] = useState(false);
  if (!configured) return null;
  const note = `${VORLA_GRANTS_NOTE} Привязка действует для текущего сеанса QUORIN и снимается при выходе.`;
  if (account) {
    return (
      <Section title="Vorla" hint={note}>
        <div className="set-card music-vorla-head">
          <div>
            <b>Vorla подключён</b>
            <span className="set-hint">Аккаунт {account.name}</span>
          </div>
          <button type="button" className="button small" aria-label="Отключить Vorla от QUORIN на этом устройстве" onClick={() => void dropVorlaSession(true).then((ok) => setUnlinkFailed(!ok))}>
            Отключить
          </button>
        </div>
        {unlinkFailed ? <p className="set-hint warn">{vorlaLinkRefusalText('сеть')}</p> : null}
      </Section>
    );
  }
  const busy = flow.phase !== 'idle';
  return (
    <Section title="Vorla" hint={note}>
      <div className="set-card music-vorla-head">
        <div>
          <b>Vorla</b>
          <span className="set-hint" role="status">
            {status(flow.phase, flow.failureText, expired)}
          </span>
        </div>
        {busy ? (
          <button type="button" className="button small" onClick={flow.cancel}>
            Отмена
          </button>
        ) : (
          <a className="button" {...flow.link}>
            Подключить
          </a>
        )}
      </div>
    </Section>
  );
}
