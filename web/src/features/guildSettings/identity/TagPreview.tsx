// A short sample chat in which the signed-in person's message wears the tag as the level shows it.
import { ServerTagMark } from '../../../kit/ServerTagMark';
import type { ServerTag } from '../../../kit/serverTagCard';
import { useSession } from '../../../services/session/useSession';

export function TagPreview({ mark, hidden }: { mark: ServerTag; hidden: boolean }) {
  const name = useSession((state) => state.user?.name ?? 'Вы');
  return (
    <section className="set-section" aria-label="Как тег будет выглядеть">
      <h3 className="set-h">Как тег будет выглядеть</h3>
      <div className="tag-preview">
        <p className="tag-line">
          <b>Мира</b> <span>кто сегодня в голосовой?</span>
        </p>
        <p className="tag-line">
          <b>{name}</b> <ServerTagMark inControl tag={mark} /> <span>я, через пять минут</span>
        </p>
      </div>
      {hidden ? <p className="gs-alert">Часть украшений сейчас не видна: уровень сервера ниже нужного. Они сохранены и вернутся с бустами.</p> : null}
      <p className="set-hint">После включения тег видят и люди вне сервера. По нажатию открывается карточка сервера; если профиль сервера закрыт, его название и описание посторонним не видны.</p>
    </section>
  );
}
