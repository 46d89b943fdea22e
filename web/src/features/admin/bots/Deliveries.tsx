// "Доставка событий": what became of each event sent to the bot's own address.
import { BotReadStates } from './BotReadStates';
import { DELIVERY_STATE_LABEL, deliveryOutcome } from './botSectionWords';
import { botDate } from './botWords';
import { deliveriesSchema } from './botSectionsWire';
import { Pager, usePagedBotRead } from './usePagedBotRead';

export function Deliveries({ appPath }: { appPath: string }) {
  const read = usePagedBotRead(`${appPath}/deliveries`, deliveriesSchema);
  return (
    <section aria-label="Доставка событий">
      <h4>Доставка событий</h4>
      <p className="admin-muted">Результат относится к доставке события. Действия бота смотрите в сообщениях и истории.</p>
      <BotReadStates read={read}>
        {({ items }) => (
          <ul className="admin-plain">
            {items.map((item) => (
              <li key={item.id}>
                <strong>{DELIVERY_STATE_LABEL[item.state]}</strong>
                <div className="admin-muted">
                  {item.event} · {botDate(item.createdAt)}
                </div>
                <div className="admin-muted">
                  Канал: {item.channelId} · попыток: {item.attempts}
                </div>
                <div className="admin-muted">Объект события: {item.resourceId}</div>
                {item.lastOutcome !== null ? <div>{deliveryOutcome(item.lastOutcome)}</div> : null}
                <details>
                  <summary>Контекст исходного события</summary>
                  <p>Установка: {item.installationId}.</p>
                  <p>
                    Версия установки: {item.installationVersion}. Версия токена: {item.tokenVersion}. Версия ключа получателя: {item.endpointVersion}.
                  </p>
                  <p>Срок отправки: {botDate(item.expiresAt)}.</p>
                </details>
                <div className="admin-muted">{item.id}</div>
              </li>
            ))}
          </ul>
        )}
      </BotReadStates>
      <Pager read={read} />
    </section>
  );
}
