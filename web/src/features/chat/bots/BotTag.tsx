// The small "бот" label beside a bot's name, or beside a webhook's message.
import './botTag.css';

export function BotTag({ webhook = false }: { webhook?: boolean }) {
  return (
    <span className="bot-tag" title={webhook ? 'Сообщение пришло через вебхук' : 'Это бот'}>
      бот
    </span>
  );
}

