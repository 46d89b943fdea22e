// The ten recovery codes, shown once: copy, save as a file, and "Готово" once they are kept.
import { useState } from 'react';
import { notice } from '../../../../kit/notice';
import { saveBlob } from '../../../chat';
import { useCopy } from './useCopy';

const COPIED_MS = 1600;
const COPY_FAILED =
  'Скопировать не удалось — буфер обмена недоступен. Сохраните коды кнопкой «Скачать файлом» или перепишите их: второй раз мы их не покажем.';

export function RecoveryCodesCard({ codes, current, onDone }: { codes: readonly string[]; current: () => boolean; onDone: () => void }) {
  const [kept, setKept] = useState(false);
  const [saving, setSaving] = useState(false);
  const { status, busy: copying, copy } = useCopy(COPIED_MS, COPY_FAILED);
  const busy = saving || copying;
  const text = codes.join(' ');

  async function download() {
    if (busy) return;
    setSaving(true);
    const saved = await saveBlob(new Blob([text], { type: 'text/plain' }), 'quorin-recovery-codes.txt', current, 'recovery-codes').catch(() => false);
    setSaving(false);
    if (!saved && current()) notice('Не удалось подтвердить сохранение файла. Проверьте папку загрузок.', 'Коды восстановления', 'отказ');
  }

  return (
    <section className="acc-codes" aria-label="Коды восстановления">
      <h4>Коды восстановления</h4>
      <p>Каждый код одноразовый и заменяет код из приложения. Храните их не на телефоне — они пригодятся, если он потеряется. Больше мы их не покажем.</p>
      <ol className="acc-code-list">
        {codes.map((code) => (
          <li key={code}>
            <code>{code}</code>
          </li>
        ))}
      </ol>
      <div className="acc-actions">
        <button type="button" className="acc-button" disabled={busy} onClick={() => void copy(text)}>
          Скопировать все
        </button>
        <button type="button" className="acc-button" disabled={busy} onClick={() => void download()}>
          Скачать файлом
        </button>
      </div>
      {status ? <p role="status">{status}</p> : null}
      <label className="acc-check">
        <input type="checkbox" checked={kept} onChange={(event) => setKept(event.target.checked)} />
        Коды сохранены в надёжном месте
      </label>
      <button type="button" className="acc-button primary" disabled={!kept} onClick={onDone}>
        Готово
      </button>
    </section>
  );
}
