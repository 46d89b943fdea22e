// The friends page's add mode: a search of people by name, and a direct add by id or Steam link.
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { z } from 'zod';
import { запрос } from '../../services/api/apiClient';
import { Avatar } from '../../kit/Avatar';
import { friendRequestText } from '../members';
import * as store from '../../store';
import { directAddTarget } from './friendLists';

const QUIET_MS = 250;
const person = z.looseObject({ steamId64: z.string(), name: z.string(), avatar: z.string().nullable().optional(), self: z.boolean().optional() });
const answerSchema = z.union([z.array(person), z.object({ строки: z.array(person), ещё: z.boolean().optional() })]);
type Found = z.infer<typeof person>;

type Lists = Pick<store.AppState, 'friends' | 'incoming' | 'outgoing'>;

function relation(id: string, me: string, sent: ReadonlySet<string>, state: Lists): string | null {
  const has = (list: Record<string, unknown>[]) => list.some((entry) => entry.steamId64 === id);
  if (id === me) return 'Это вы';
  if (has(state.friends)) return 'В друзьях';
  if (has(state.incoming)) return 'Заявка вам';
  if (has(state.outgoing) || sent.has(id)) return 'Отправлено';
  return null;
}

export function AddFriend({ me, onTouched }: { me: string; onTouched?: () => void }) {
  const [text, setText] = useState('');
  const [found, setFound] = useState<{ rows: Found[]; more: boolean }>({ rows: [], more: false });
  const [result, setResult] = useState<string | null>(null);
  const [sent, setSent] = useState<ReadonlySet<string>>(new Set());
  const latest = useRef(0);
  const friends = store.useApp((state) => state.friends);
  const incoming = store.useApp((state) => state.incoming);
  const outgoing = store.useApp((state) => state.outgoing);
  const direct = directAddTarget(text);
  useEffect(() => {
    const query = text.trim();
    latest.current += 1;
    const asked = latest.current;
    if (query.length < 2 || directAddTarget(query)) return;
    const timer = setTimeout(async () => {
      const outcome = await запрос(`/api/users/search?q=${encodeURIComponent(query)}`);
      if (asked !== latest.current || !outcome.ok) return;
      const parsed = answerSchema.safeParse(await outcome.json());
      if (!parsed.success || asked !== latest.current) return;
      setFound(Array.isArray(parsed.data) ? { rows: parsed.data, more: false } : { rows: parsed.data.строки, more: parsed.data.ещё === true });
    }, QUIET_MS);
    return () => clearTimeout(timer);
  }, [text]);
  const add = async (id: string) => {
    const answer = await store.addFriend(id);
    if (answer === null) setSent((known) => new Set([...known, id]));
    setResult(friendRequestText(answer));
  };
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!direct) return;
    if (direct.kind === 'id') return add(direct.value);
    const outcome = await запрос(`/api/steam/resolve?q=${encodeURIComponent(direct.value)}`);
    const id = outcome.ok ? z.object({ steamId64: z.string() }).safeParse(await outcome.json()) : null;
    if (id?.success) return add(id.data.steamId64);
    setResult(outcome.отказ?.error === 'steam-busy' ? 'Steam сейчас занят — попробуйте через минуту.' : 'Не удалось распознать ссылку или ник Steam');
  };
  const shown = text.trim().length < 2 || direct ? [] : found.rows;
  return (
    <div className="add-friend-mode">
      <form onSubmit={(event) => void submit(event)}>
        <label className="friends-title" htmlFor="add-friend-field">
          Добавить друга — по имени, ссылке Steam или SteamID
        </label>
        <div className="add-friend-line">
          <input id="add-friend-field" className="friends-filter" autoComplete="off" placeholder="Имя, ссылка Steam или 7656119…" value={text} onChange={(event) => (setText(event.target.value), setResult(null), onTouched?.())} />
          {direct ? (
            <button type="submit" className="button">
              Добавить
            </button>
          ) : null}
        </div>
        {result ? (
          <p className="add-friend-result" role="status">
            {result}
          </p>
        ) : null}
      </form>
      {shown.length > 0 ? (
        <ul className="friends-list">
          {shown.map((row) => {
            const known = relation(row.steamId64, me, sent, { friends, incoming, outgoing });
            return (
              <li key={row.steamId64} className="friend-row">
                <Avatar name={row.name} seed={row.steamId64} src={row.avatar ?? null} size={34} />
                <span className="friend-lines">
                  <span className="friend-name">{row.name}</span>
                </span>
                <span className="friend-actions">
                  {known ? (
                    <span className="friend-known">{known}</span>
                  ) : (
                    <button type="button" className="button" onClick={() => void add(row.steamId64)}>
                      Добавить
                    </button>
                  )}
                </span>
              </li>
            );
          })}
        </ul>
      ) : null}
      {found.more && shown.length > 0 ? <p className="friends-empty">Показаны первые {shown.length} — совпадений больше. Уточните запрос или вставьте ссылку на профиль Steam.</p> : null}
    </div>
  );
}
