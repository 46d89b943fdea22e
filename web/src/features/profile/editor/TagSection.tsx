// The styles column's server tag: the tag worn now and the button that opens the tag chooser. The
// worn tag is read again each time the chooser closes; while a choice waits for its check, the
// chooser alone settles it, so nothing is read here meanwhile.
import { useEffect, useState } from 'react';
import { ServerTagMark } from '../../../kit/ServerTagMark';
import { openTagChooser, useServerTagCard, type ServerTag } from '../../../kit/serverTagCard';
import { запрос } from '../../../services/api/apiClient';
import { publicGuildTagSchema, wornGuildTagReceiptSchema } from '../../../shared/wire/guildTag';

interface Worn {
  tag: ServerTag;
  name: string | null;
}

async function readWorn(signal: AbortSignal): Promise<Worn | null | undefined> {
  const outcome = await запрос('/api/me/guild-tag', { cache: 'no-store', signal });
  if (!outcome.ok) return undefined;
  const read = wornGuildTagReceiptSchema.safeParse(((await outcome.json().catch(() => null)) as { selection?: unknown } | null)?.selection);
  if (!read.success) return undefined;
  const { status, selected } = read.data;
  return status === 'active' && selected ? { tag: { guildId: selected.guildId, config: selected.config }, name: selected.name } : null;
}

/** `recorded` is the account record's tag, read as any outside record is. */
export function TagSection({ actor, recorded }: { actor: string; recorded: unknown }) {
  const open = useServerTagCard((card) => card.tagChooser !== null);
  const pending = useServerTagCard((card) => card.tagPending?.actor === actor);
  // Undefined until a read answers: the tag of the account record is shown meanwhile.
  const [worn, setWorn] = useState<Worn | null | undefined>(undefined);
  useEffect(() => {
    if (open || pending) return;
    const controller = new AbortController();
    void readWorn(controller.signal).then((read) => !controller.signal.aborted && read !== undefined && setWorn(read));
    return () => controller.abort();
  }, [open, pending]);
  const record = publicGuildTagSchema.safeParse(recorded);
  const shown = worn === undefined ? (record.success ? { tag: record.data, name: null } : null) : worn;
  return (
    <section>
      <h4>Тег сервера</h4>
      {pending ? (
        <span className="pe-muted" role="status">Проверяем тег…</span>
      ) : shown ? (
        <span className="pe-tag">
          <ServerTagMark inControl tag={shown.tag} />
          {shown.name ? <span className="pe-muted">{shown.name}</span> : null}
        </span>
      ) : (
        <span className="pe-muted">Без тега</span>
      )}
      <button type="button" className="button" onClick={openTagChooser}>
        {shown ? 'Сменить тег' : 'Выбрать тег'}
      </button>
    </section>
  );
}
