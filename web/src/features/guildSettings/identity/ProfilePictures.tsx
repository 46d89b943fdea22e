// The banner and the invite background of the server profile: what the level opens, the picture
// with its guides and its animation, the preparation that can be cancelled, and an upload whose
// outcome is not known, checked again under the same receipt.
import { useState, type DragEvent } from 'react';
import { useStore } from 'zustand';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';
import { УРОВНИ_СЕРВЕРА } from '../../../shared/ceilings';
import { УРОВЕНЬ_ОФОРМЛЕНИЯ, оформлениеОткрыто } from '../../../shared/wire/guildProfile';
import { BannerGuides, GUILD_BANNER_GUIDES } from '../../chat';
import { Section } from '../../settings';
import type { PictureKind, ProfileEditor } from './profileEditor';
import { PICTURE_TITLES, type PictureFraming } from './usePictureFraming';

const ACCEPT: Readonly<Record<PictureKind, string>> = { banner: 'image/png,image/jpeg,image/webp,image/gif', inviteSplash: 'image/png,image/jpeg' };
const gateOf = (kind: keyof typeof УРОВЕНЬ_ОФОРМЛЕНИЯ) => УРОВНИ_СЕРВЕРА.indexOf(УРОВЕНЬ_ОФОРМЛЕНИЯ[kind]);

function hintOf(kind: PictureKind, moving: boolean): string {
  if (kind === 'inviteSplash') return '16:9, от 1920×1080, без анимации. Фон видят получатели действующего приглашения, даже если профиль закрыт. Важное лучше держать ближе к краям — середину закрывает карточка.';
  return `16:9, от 960×540.${moving ? ' GIF или WebP с движением станет анимированным баннером.' : ' GIF с движением — анимацией с уровня 3, пока сохранится первый кадр.'}`;
}

function Picture({ src, label }: { src: string; label: string }) {
  const [broken, setBroken] = useState(false);
  if (broken) return <p className="set-hint profile-picture-broken">Картинка не загрузилась</p>;
  return <img className="profile-picture" src={resolveApiUrlMaybe(src)} alt={label} onError={() => setBroken(true)} />;
}

export function ProfilePictures({ editor, framing, level, off }: { editor: ProfileEditor; framing: PictureFraming; level: unknown; off: boolean }) {
  const state = useStore(editor);
  const { draft } = state;
  const moving = оформлениеОткрыто('animatedBanner', level);
  const busy = off || state.busy || framing.working || state.picture !== null;
  return (
    <>
      {(['banner', 'inviteSplash'] as const).map((kind) => {
        const gate = gateOf(kind);
        const open = оформлениеОткрыто(kind, level);
        const saved = draft[kind];
        const animation = kind === 'banner' && saved ? draft.animatedBanner : null;
        const drop = (event: DragEvent) => {
          event.preventDefault();
          const file = event.dataTransfer.files[0];
          if (file && open && !busy) framing.choose(kind, file);
        };
        return (
          <Section key={kind} title={PICTURE_TITLES[kind]} hint={open ? `Доступно с уровня ${gate}.` : `Откроется с уровнем ${gate}.`}>
            <div className="profile-drop" onDragOver={(event) => open && event.preventDefault()} onDrop={drop}>
              <p className="set-hint">{hintOf(kind, moving)}</p>
              {saved && !open ? <p className="set-hint">Картинка сохранена и вернётся с уровнем {gate}.</p> : null}
              {saved && open ? (
                <div className={`profile-picture-box${kind === 'inviteSplash' ? ' is-splash' : ''}`}>
                  <Picture key={moving && animation ? animation : saved} src={moving && animation ? animation : saved} label={PICTURE_TITLES[kind]} />
                  {kind === 'banner' ? <BannerGuides guides={GUILD_BANNER_GUIDES} /> : <span className="profile-splash-card" aria-hidden="true" />}
                </div>
              ) : null}
              {saved && open && kind === 'inviteSplash' ? <p className="set-hint">Схема размещения: размер карточки зависит от экрана.</p> : null}
              {animation && open && !moving ? <p className="set-hint">Анимация сохранена и вернётся с уровнем 3; пока все видят неподвижный кадр.</p> : null}
              {animation && open && moving ? <p className="set-hint">Анимированный: играет пять секунд при появлении и при наведении. Кто выключил движение в системе, видит неподвижный кадр.</p> : null}
              <div className="tag-row">
                <label className={`gs-button${!open || busy ? ' is-off' : ''}`}>
                  {open ? (saved ? 'Заменить' : 'Выбрать файл') : `С уровня ${gate}`}
                  <input
                    type="file"
                    hidden
                    accept={ACCEPT[kind]}
                    disabled={!open || busy}
                    aria-label={PICTURE_TITLES[kind]}
                    onChange={(event) => {
                      const file = event.target.files?.[0];
                      event.target.value = '';
                      if (file) framing.choose(kind, file);
                    }}
                  />
                </label>
                {saved && open ? (
                  <button type="button" className="gs-button" disabled={busy} onClick={() => editor.edit(kind === 'banner' ? { banner: null, animatedBanner: null } : { inviteSplash: null })}>
                    Убрать
                  </button>
                ) : null}
                {animation && open ? (
                  <button type="button" className="gs-button" disabled={busy} onClick={() => editor.edit({ animatedBanner: null })}>
                    Убрать анимацию
                  </button>
                ) : null}
                {framing.preparing === kind ? (
                  <button type="button" className="gs-button" onClick={framing.cancel}>
                    Отменить подготовку
                  </button>
                ) : null}
              </div>
            </div>
          </Section>
        );
      })}
      {framing.message ? (
        <p className="gs-alert" role="alert">
          {framing.message}
        </p>
      ) : null}
      {state.pictureError ? (
        <div className="gs-alert" role="alert">
          <p>{state.pictureError}</p>
          {state.picture ? (
            <>
              <p>Не удалось подтвердить, что картинка дошла. Проверка спросит сервер о той же загрузке — второй копии не будет.</p>
              <div className="tag-row">
                <button type="button" className="gs-button" disabled={state.busy} onClick={() => void editor.checkUpload()}>
                  Проверить загрузку
                </button>
                <button type="button" className="gs-button" disabled={state.busy} onClick={editor.putAside}>
                  Отложить проверку
                </button>
              </div>
            </>
          ) : null}
        </div>
      ) : null}
      {framing.cropper}
    </>
  );
}
