// The page a signed-out visitor sees on a profile link: the name and picture, and the way in.
import { useEffect, useState } from 'react';
import { z } from 'zod';
import { запрос } from '../../services/api/apiClient';
import { forgetRememberedProfile, profilePath, rememberProfile } from '../../services/session/profileMemory';

const publicUserSchema = z.object({ name: z.string().min(1), avatar: z.string().nullable() });

export default function GuestProfilePage({ id }: { id: string }) {
  const [person, setPerson] = useState<z.infer<typeof publicUserSchema> | null>(null);
  useEffect(() => {
    let alive = true;
    void запрос(`/api/public/users/${encodeURIComponent(id)}`).then(async (outcome) => {
      if (!outcome.ok) return;
      const parsed = publicUserSchema.safeParse(await outcome.json());
      if (alive && parsed.success) setPerson(parsed.data);
    });
    return () => {
      alive = false;
    };
  }, [id]);
  return (
    <main className="guest-page">
      <section className="guest-profile" data-profile-id={id}>
        {person?.avatar ? <img src={person.avatar} alt="" width={96} height={96} /> : null}
        <h1>{person?.name ?? 'Откройте профиль в QUORIN'}</h1>
        <a className="primary" href={`/login?continue=${encodeURIComponent(profilePath(id))}`} onClick={() => rememberProfile(id)}>
          Войти и открыть профиль
        </a>
        <a href="/" onClick={forgetRememberedProfile}>
          Не сейчас
        </a>
      </section>
    </main>
  );
}
