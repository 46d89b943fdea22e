// The last call before the footer: a big heading, one line and the call to action.
import { DownloadActions } from './DownloadActions';
import { Lines } from './Lines';
import { publicTypeset } from './publicText';

export function ClosingCall({ id, title, text }: { id: string; title: readonly string[]; text: string }) {
  return (
    <section className="lp-close" aria-labelledby={id}>
      <h2 id={id} className="lp-display">
        <Lines lines={title} />
      </h2>
      <p>{publicTypeset(text)}</p>
      <DownloadActions />
    </section>
  );
}
