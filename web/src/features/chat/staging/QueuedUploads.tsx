// The upload block of a message sent while its files were still on their way.
import * as store from '../../../store';
import type { Message } from '../../../store';
import { takeBackRow } from './takeBack';
import './staging.css';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

const lowerFirst = (text: string) => text.charAt(0).toLowerCase() + text.slice(1);

export function QueuedUploads({ row, onRetry }: { row: Message; onRetry: () => void }) {
  const uploading = store.useApp((state) => Boolean(state.uploading[row.channelId]));
  const upload = row.загрузка;
  if (!upload) return null;
  const nonce = row.id.slice(row.id.indexOf('-') + 1);
  const tiles = upload.плитки;
  const done = tiles.filter((tile) => tile.состояние === 'готово').length;
  const failed = tiles.filter((tile) => tile.состояние === 'ошибка');
  const waiting = tiles.some((tile) => tile.состояние === 'ждёт' || tile.состояние === 'едет');
  const retryable = failed.some((tile) => tile.повторяемо);
  const canSendWithout = failed.length > 0 && !waiting && (row.content !== '' || upload.готовыеДо.length + done > 0);
  const byReason = new Map<string, string[]>();
  for (const tile of failed) {
    const reason = tile.причина ? lowerFirst(tile.причина) : 'Не удалось загрузить.';
    byReason.set(reason, [...(byReason.get(reason) ?? []), `«${tile.имя}»`]);
  }
  return (
    <div className="queued-uploads">
      <ul aria-label="Файлы сообщения">
        {tiles
          .filter((tile) => tile.состояние !== 'готово')
          .map((tile) => (
            <li key={tile.ключ}>
              {tile.показ ? <img src={resolveApiUrlMaybe(tile.показ)} alt="" /> : null}
              <span>{tile.имя}</span>{' '}
              <span>{tile.состояние === 'едет' ? 'загружается…' : tile.состояние === 'ждёт' ? 'ждёт очереди' : 'не загрузился'}</span>
            </li>
          ))}
      </ul>
      {failed.length === 0 ? (
        <p>
          Загружено {done} из {tiles.length}{' '}
          <button type="button" onClick={() => takeBackRow(row)}>
            Отменить
          </button>
        </p>
      ) : (
        <div role="alert">
          <p>
            Не отправлено.{' '}
            {[...byReason].map(([reason, names]) => `${names.join(', ')}: ${reason}`).join(' ')}
          </p>
          {retryable ? (
            <button type="button" disabled={uploading} title={uploading ? 'Сначала догрузятся другие файлы' : undefined} onClick={onRetry}>
              Повторить
            </button>
          ) : null}
          {canSendWithout ? (
            <button type="button" onClick={() => store.отправитьБезУпавших(row.channelId, nonce)}>
              {failed.length > 1 ? 'Отправить без них' : 'Отправить без него'}
            </button>
          ) : null}
          <button type="button" onClick={() => takeBackRow(row)}>
            Убрать
          </button>
        </div>
      )}
    </div>
  );
}
