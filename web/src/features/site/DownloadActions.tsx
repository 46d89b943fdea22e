// The call to action: the Windows installer where it fits, the browser version always.
import { ArrowRight, WindowsLogo } from '@phosphor-icons/react';
import { resolveApiUrl } from '../../services/api/serviceOrigins';
import { platformKind } from '../../shared/platformKind';
import { publicTypeset } from './publicText';

/** The only installer the public pages offer; relative in a browser, the service's in the shell. */
export const WINDOWS_DOWNLOAD = resolveApiUrl('/download/QUORIN-setup.exe');

export function DownloadActions({ all = false, variantsHref = '/download' }: { all?: boolean; variantsHref?: string }) {
  const windows = all || platformKind() === 'windows';
  return (
    <div className="lp-cta">
      {windows ? (
        <a className="lp-button lp-button-light" href={WINDOWS_DOWNLOAD}>
          <WindowsLogo weight="fill" aria-hidden="true" />
          Скачать для Windows
        </a>
      ) : null}
      <a className={`lp-button ${windows ? 'lp-button-amber' : 'lp-button-light'}`} href="/login">
        {publicTypeset('Открыть в браузере')}
      </a>
      {windows ? null : (
        <a className="lp-button lp-button-quiet" href={variantsHref}>
          Все варианты
          <ArrowRight aria-hidden="true" />
        </a>
      )}
    </div>
  );
}
