// The scan step's code and key: the QR image, the key in groups of four and its copy button.
import { useMemo } from 'react';
import { qrModules } from './qrCode';
import { useCopy } from './useCopy';

const COPIED_MS = 2600;
const SIZE_PX = 188;
const MARGIN = 2;

function QrImage({ modules }: { modules: boolean[][] }) {
  const side = modules.length + MARGIN * 2;
  const path = modules.flatMap((row, y) => row.flatMap((dark, x) => (dark ? [`M${x + MARGIN} ${y + MARGIN}h1v1h-1z`] : []))).join('');
  return (
    <svg className="qr-image" role="img" aria-label="QR-код для приложения-аутентификатора" width={SIZE_PX} height={SIZE_PX} viewBox={`0 0 ${side} ${side}`} shapeRendering="crispEdges">
      <rect width={side} height={side} fill="#fff" />
      <path d={path} fill="#000" />
    </svg>
  );
}

export function QrPanel({ secret, uri }: { secret: string; uri: string }) {
  const modules = useMemo(() => qrModules(uri), [uri]);
  const { status, copy } = useCopy(COPIED_MS, 'Браузер не дал доступ к буферу обмена. Ключ выше можно выделить и скопировать вручную.');

  return (
    <div className="qr-panel">
      {modules ? <QrImage modules={modules} /> : <p className="acc-warn">Код не поместился — введите ключ руками</p>}
      <div className="qr-key">
        <span className="acc-label">Ключ для ручного ввода</span>
        <code className="qr-key-text">{secret.match(/.{1,4}/g)?.join(' ')}</code>
        <button type="button" className="acc-button" onClick={() => void copy(secret)}>
          Скопировать ключ
        </button>
        {status ? <span role="status">{status}</span> : null}
      </div>
    </div>
  );
}
