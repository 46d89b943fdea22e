// "Как подключить к сервису": where the address goes in common programs, two examples to copy, and
// the warning that the address is a key. The notification type is named neutrally: programs list
// the compatible type under names of their own.
import { notice } from '../../../kit/notice';
import { botErrorText } from '../../chat';

const PLACEHOLDER = 'ССЫЛКА_ВЕБХУКА';
const EXAMPLES = [
  { label: 'curl', code: `curl -H "Content-Type: application/json" -d '{"content": "Сборка прошла"}' ${PLACEHOLDER}` },
  {
    label: 'PowerShell',
    code: `Invoke-RestMethod -Method Post -Uri "${PLACEHOLDER}" -ContentType "application/json; charset=utf-8" -Body ([System.Text.Encoding]::UTF8.GetBytes('{"content": "Сборка прошла"}'))`,
  },
];

async function copyExample(code: string) {
  try {
    if (!navigator.clipboard) throw new Error('no clipboard');
    await navigator.clipboard.writeText(code);
  } catch {
    notice(botErrorText('bot_copy_failed'), 'Вебхуки', 'отказ');
  }
}

export function WebhookGuide() {
  return (
    <details className="hook-guide">
      <summary>Как подключить к сервису</summary>
      <p>Вставьте ссылку вебхука туда, где сервис просит адрес входящего вебхука чата. Сервис шлёт POST с JSON вида {'{"content": "…"}'}.</p>
      <dl>
        <dt>Uptime Kuma</dt>
        <dd>Settings → Notifications → Setup Notification: выберите тип уведомления «входящий вебхук чата», вставьте ссылку в поле Webhook URL; «Test» отправит проверку.</dd>
        <dt>Grafana</dt>
        <dd>Alerting → Contact points → Add contact point: тот же тип интеграции, ссылка — в «Webhook URL».</dd>
        <dt>GitHub</dt>
        <dd>Репозиторий → Settings → Webhooks → Add webhook. Payload URL — ссылка с /github на конце, Content type — application/json. После сохранения в канале появится «GitHub подключён» со списком событий.</dd>
        <dt>Сервисы с текстовым форматом вебхуков</dt>
        <dd>Для программ, что шлют JSON с полем text: ссылка с /slack на конце.</dd>
      </dl>
      {EXAMPLES.map((example) => (
        <div key={example.label} className="hook-example">
          <pre className="dev-mono">{example.code}</pre>
          <button type="button" className="dev-button" onClick={() => void copyExample(example.code)}>
            {`Копировать пример ${example.label}`}
          </button>
        </div>
      ))}
      <p className="hook-warning">Ссылка — это ключ: кто её знает, может писать в канал. Не публикуйте её; если она утекла — смените ссылку. Старые адреса вида /api/incoming-webhooks/v1/… продолжают работать.</p>
    </details>
  );
}
