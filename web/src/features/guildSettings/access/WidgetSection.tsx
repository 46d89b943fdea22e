// The public widget switch and, while the saved settings have it on, its data address to copy.
import { useCopied } from '../../../kit/useCopied';
import { resolveApiUrl } from '../../../services/api/serviceOrigins';
import * as store from '../../../store';
import { Section, Switch } from '../../settings';

const widgetAddress = (guildId: string): string => new URL(resolveApiUrl(`/api/guilds/${encodeURIComponent(guildId)}/widget.json`), location.origin).href;

export function WidgetSection({ guildId, on, saved, disabled, onToggle }: { guildId: string; on: boolean; saved: boolean; disabled: boolean; onToggle: (next: boolean) => void }) {
  const { copied, copy } = useCopied();
  const address = widgetAddress(guildId);
  return (
    <Section title="Виджет">
      <Switch label="Открыть виджет сервера" desc="Чужой сайт сможет показать название, число людей в сети и кнопку входа. Списка участников виджет не отдаёт." search="виджет, встроить на сайт" on={on} disabled={disabled} onToggle={onToggle} />
      {saved ? (
        <div className="acc-row">
          <input className="acc-input" readOnly aria-label="Адрес данных виджета" value={address} onFocus={(event) => event.target.select()} />
          <button
            type="button"
            className="gs-button"
            onClick={() => copy('widget', address, () => store.showToast({ вид: 'служебное', id: 'widget-copy', authorName: 'Виджет', preview: `Не удалось скопировать. Адрес: ${address}` }))}
          >
            {copied === 'widget' ? 'Скопировано' : 'Копировать'}
          </button>
        </div>
      ) : null}
    </Section>
  );
}
