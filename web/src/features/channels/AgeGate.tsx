// The panel in place of an 18+ channel's chat until the user confirms their age, for this channel or,
// with the box ticked, on this device for every such channel.
import { useEffect, useId, useRef, useState } from 'react';
import * as store from '../../store';
import './channels.css';

export function AgeGate({ channelId, name }: { channelId: string; name: string }) {
  const [everywhere, setEverywhere] = useState(false);
  const title = useRef<HTMLHeadingElement>(null);
  const boxId = useId();
  useEffect(() => title.current?.focus(), [channelId]);
  return (
    <section className="age-gate" aria-labelledby={`${boxId}-title`}>
      <div className="age-mark" aria-hidden="true">
        18+
      </div>
      <h2 id={`${boxId}-title`} ref={title} tabIndex={-1}>
        Канал для взрослых
      </h2>
      <p>В канале #{name} могут быть материалы только для совершеннолетних. Открывая его, вы подтверждаете, что вам уже есть 18 лет.</p>
      <label htmlFor={boxId}>
        <input id={boxId} type="checkbox" checked={everywhere} onChange={(event) => setEverywhere(event.target.checked)} />
        Больше не спрашивать на этом устройстве
      </label>
      <div className="age-actions">
        <button type="button" className="button" onClick={() => store.уйтиОтВозрастного()}>
          Назад
        </button>
        <button
          type="button"
          className="button primary"
          onClick={() => {
            if (everywhere) store.задатьВозрастВезде(true);
            store.принятьВозраст(channelId);
          }}
        >
          Открыть канал
        </button>
      </div>
    </section>
  );
}
