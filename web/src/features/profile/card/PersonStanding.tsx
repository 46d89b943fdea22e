// A card of someone the viewer blocked or ignores: it says so and offers the way back; an ignored
// person's card can be shown once without lifting the ignore.
import * as store from '../../../store';

export type Standing = 'блок' | 'игнор' | null;

export function PersonStanding({ personId, standing, onShow }: { personId: string; standing: Exclude<Standing, null>; onShow: () => void }) {
  if (standing === 'блок') {
    return (
      <div className="pc-standing" role="status">
        <p>Вы заблокировали этого человека</p>
        <button type="button" className="button" onClick={() => void store.unblockUser(personId)}>
          Разблокировать
        </button>
      </div>
    );
  }
  return (
    <div className="pc-standing" role="status">
      <p>Вы игнорируете этого пользователя</p>
      <div className="pc-standing-actions">
        <button type="button" className="button" onClick={onShow}>
          Показать профиль
        </button>
        <button type="button" className="button" onClick={() => void store.unignoreUser(personId)}>
          Перестать игнорировать
        </button>
      </div>
    </div>
  );
}
