// The card of a profile shared in a message: the person's picture and name, opening their profile.
import { useEffect, useState } from 'react';
import { z } from 'zod';
import { запрос } from '../../../services/api/apiClient';
import { Avatar } from '../../../kit/Avatar';
import * as store from '../../../store';
import type { Message } from '../../../store';
import { safeMediaSource } from '../markdown';
import './cards.css';

const personSchema = z.object({ name: z.string().min(1).max(64), avatar: z.string().nullable() });

export function SharedProfileMessageCard({ id, viewerId }: { message: Message; id: string; viewerId: string | null }) {
  const [person, setPerson] = useState<z.infer<typeof personSchema> | null | 'нет'>(null);
  useEffect(() => {
    let alive = true;
    void запрос(`/api/public/users/${encodeURIComponent(id)}`).then(async (outcome) => {
      const parsed = outcome.ok ? personSchema.safeParse(await outcome.json()) : null;
      if (alive) setPerson(parsed?.success ? parsed.data : 'нет');
    });
    return () => {
      alive = false;
    };
  }, [id]);
  if (person === 'нет') return null;
  const name = person?.name ?? '';
  const avatar = person ? safeMediaSource(person.avatar) : null;
  return (
    <div className="profile-share-card" data-profile-id={id} aria-busy={person === null}>
      <Avatar name={name || '?'} seed={id} src={avatar} size={48} />
      <div className="profile-share-text">
        <span className="profile-share-kicker">Профиль</span>
        <strong>{name || 'Загружаем…'}</strong>
        {viewerId === id ? <span>Это вы</span> : null}
      </div>
      <button
        type="button"
        className="invite-button"
        disabled={person === null}
        onClick={(event) => {
          const box = event.currentTarget.getBoundingClientRect();
          store.openProfile({ steamId64: id, name, avatar }, { x: box.left, y: box.top, w: box.width, h: box.height });
        }}
      >
        Открыть профиль
      </button>
    </div>
  );
}
