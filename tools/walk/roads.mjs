// The user's roads, walked in a page of the client the way a user clicks and types (over the
// engine's remote debugging endpoint): sign in, open the lived-in server, write in «общий», join
// «Гостиная» and hear the room's test peer and be heard by it, share the whole screen, see the own
// row speak and turn noise suppression on with its card's meters moving, stop the share, turn the
// camera on and put the room behind a blur, a scene and an own picture while the peer sees the
// person sharp, open the settings, leave.
// The same walk serves the program's own engine and a plain Chromium; each step fails with its
// number, its name and what was seen instead.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { clickOn, command, evaluate, hoverOn, pressKey, setInputFiles, sleep, typeInto, until } from '../engine-pages.mjs';
import { BORDER, CENTRE, OWN_COLOUR } from './cameraPicture.mjs';
import { detail, lumaDistance, meanColour } from './pictureMeasure.mjs';

export const ALICE = '76561198000000001';
export const LOUNGE_ROOM = 'ch_912000000000000004';
const SERVER = 'Северный клуб';
// A bound on each wait so that a fault ends the walk instead of holding CI; no speed is asserted.
const WAIT_MS = 90_000;

const json = (value) => JSON.stringify(value);
// Whether an element shows at its centre, uncovered, where a user's mouse would reach it.
const uncovered = `(e) => {
  const box = e.getBoundingClientRect();
  const hit = box.width > 0 && document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
  return !!hit && (hit === e || e.contains(hit));
}`;
// Of the elements in a list, the first a user can reach, else the first.
const reachable = (list) => `((found) => found.find(${uncovered}) ?? found[0])(${list})`;
const button = (label) => reachable(`[...document.querySelectorAll('button')].filter((b) => b.getAttribute('aria-label') === ${json(label)} || b.textContent.trim() === ${json(label)})`);
const channel = (name) => `[...document.querySelectorAll('.channel-row')].find((r) => r.querySelector('.channel-name')?.textContent === ${json(name)})?.querySelector('.channel')`;
const label = (text) => `[...document.querySelectorAll('label')].find((l) => l.textContent.includes(${json(text)}))?.control`;
// What the page tells the user now: its toasts and alerts.
const TOLD = `[...document.querySelectorAll('.toast, [role=alert]')].map((e) => e.textContent.trim()).filter(Boolean).join(' | ')`;

/** The strongest frequency the page's audio element of `identity` plays (an analyser on it), or null. */
const playedHz = (identity) => `(async () => {
  const el = document.querySelector('audio[data-identity=${json(identity)}]');
  if (!el?.srcObject) return null;
  const ctx = new AudioContext();
  const analyser = ctx.createAnalyser();
  analyser.fftSize = 8192;
  ctx.createMediaStreamSource(el.srcObject).connect(analyser);
  await new Promise((done) => setTimeout(done, 700));
  const bins = new Float32Array(analyser.frequencyBinCount);
  analyser.getFloatFrequencyData(bins);
  await ctx.close();
  let best = 0;
  for (let i = 1; i < bins.length; i += 1) if (bins[i] > bins[best]) best = i;
  return bins[best] > -90 ? (best * ctx.sampleRate) / analyser.fftSize : null;
})()`;

// What the source picker shows: its tabs (the chosen one marked), its tiles, its notes.
const PICKER = `(() => {
  const dialog = document.querySelector('.ssp');
  if (!dialog) return 'nothing (no picker)';
  const texts = (selector) => [...dialog.querySelectorAll(selector)].map((e) => e.textContent.trim());
  const tabs = [...dialog.querySelectorAll('[role=tab]')].map((t) => t.textContent.trim() + (t.getAttribute('aria-selected') === 'true' ? ' (chosen)' : ''));
  return JSON.stringify({ tabs, tiles: texts('.ssp-tile:not(.ssp-skeleton) .ssp-title'), waiting: dialog.querySelectorAll('.ssp-skeleton').length, notes: texts('.ssp-empty, .ssp-refusal, .ssp-error') });
})()`;

// What the page's call store says of the share, where the page exposes it.
const SHARE_STATE = `(() => {
  const state = window.__quoval?.voice?.useVoice?.getState?.();
  return state ? { screenSharing: state.screenSharing, screenVideoFailure: state.screenVideoFailure ?? null, screenPicker: state.screenPicker ?? null } : 'not exposed';
})()`;

// The noise-suppression card's meters by their names, or null while the card is not shown.
const METERS = `(() => {
  const card = document.getElementById('voice-card-denoise');
  return card ? Object.fromEntries([...card.querySelectorAll('[role=meter]')].map((m) => [m.getAttribute('aria-label'), Number(m.getAttribute('aria-valuenow'))])) : null;
})()`;

const radio = (scope, name) => `${scope}?.querySelector('[role=radiogroup][aria-label="Фон видео"] [role=radio][aria-label=${json(name)}]')`;

const near = (hz, goal) => typeof hz === 'number' && Math.abs(hz - goal) < 50;

export class StepFailure extends Error {}

/**
 * Walks the roads. `pages` finds the engine's pages: `login()` the sign-in page, `main()` the page
 * that shows the client once signed in. `room` reads the media room (`state()`); `peer` is its
 * test participant, in the lounge's room already. `share` checks what step 4 must see arrive.
 * `camera.ownBackground` is the PNG that step 6 adds as an own background (the engine's fake
 * camera shows the walk's camera picture, tools/walk/cameraPicture.mjs).
 */
export async function walkRoads({ engine, pages, room, peer, toneHz, peerHz, share, camera, shots, log }) {
  let page;
  let n = 0;
  // What the page told the user last while a step waited: a toast may be gone by the time it gives up.
  let toldMeanwhile = '';
  const step = async (name, body) => {
    n += 1;
    toldMeanwhile = '';
    try {
      await body();
      log(`${engine}: шаг ${n} пройден (${name})`);
    } catch (error) {
      let told = '';
      let picture = '';
      if (page) {
        told = (await Promise.race([evaluate(page, TOLD).catch(() => ''), sleep(5_000).then(() => '')])) || toldMeanwhile;
        picture = join(shots, `${engine.replace(/\W+/g, '-')}-step-${n}.png`);
        const shot = await Promise.race([command(page, 'Page.captureScreenshot', { format: 'png' }).catch(() => null), sleep(10_000)]);
        if (shot?.data) writeFileSync(picture, Buffer.from(shot.data, 'base64'));
        else picture = '';
      }
      throw new StepFailure(`${engine}, step ${n} (${name}) failed: ${error.message}${told ? `; the page tells the user: ${told}` : ''}${picture ? ` (the page then: ${picture})` : ''}`);
    }
  };
  // `what` may be a function, read when the wait gives up, so that it tells the last reading.
  const wait = (what, test) =>
    until('', async () => {
      if (page) toldMeanwhile = (await evaluate(page, TOLD).catch(() => '')) || toldMeanwhile;
      return test();
    }, undefined, WAIT_MS).catch(() => {
      throw new Error(`timed out waiting for ${typeof what === 'function' ? what() : what}`);
    });
  const shows = (expression) => evaluate(page, `!!(${expression})`);
  const lounge = async () => (await room.state()).rooms.find((r) => r.name === LOUNGE_ROOM)?.participants ?? [];
  const inLounge = async (identity) => (await lounge()).find((p) => p.identity === identity) ?? null;

  await step('sign in through the login window; the main page paints the lived-in server', async () => {
    const login = await pages.login();
    await clickOn(login, button('Войти по почте'), 'the sign-in by mail');
    await typeInto(login, label('Логин или почта'), 'alice@example.test', 'the login field');
    await typeInto(login, label('Пароль'), 'пароль-алисы', 'the password field');
    await clickOn(login, button('Войти'), 'the sign-in button');
    page = await pages.main();
    await clickOn(page, `[...document.querySelectorAll('.server-rail [role=treeitem]')].find((e) => e.getAttribute('aria-label')?.startsWith(${json(SERVER)}))`, `«${SERVER}» in the server rail`, WAIT_MS);
    await wait(`the channels of «${SERVER}» («общий», «Гостиная»)`, () => shows(`${channel('общий')} && ${channel('Гостиная')}`));
  });

  const text = `Дорога проверена ${Date.now().toString(36)}`;
  await step('send a message in «общий» and see it in the feed', async () => {
    await clickOn(page, channel('общий'), 'the channel «общий»');
    await typeInto(page, `document.querySelector('textarea[aria-label="Написать в #общий"]')`, text, 'the composer of «общий»');
    await pressKey(page, 'Enter');
    await wait(`the message «${text}» in the feed, sent`, () => shows(`[...document.querySelectorAll('.chat-vrow')].some((r) => r.textContent.includes(${json(text)}) && !r.querySelector('.pending'))`));
  });

  await step('join «Гостиная»: the page hears the peer\'s tone and the peer hears the microphone', async () => {
    await clickOn(page, channel('Гостиная'), 'the voice channel «Гостиная»');
    await wait(`${ALICE} in the room «${LOUNGE_ROOM}» (the call did not join)`, () => inLounge(ALICE));
    let hz = null;
    await wait(() => `the page to play the peer at ${peerHz} Hz (last heard: ${hz} Hz)`, async () => near((hz = await evaluate(page, playedHz(peer.identity))), peerHz));
    let heard = null;
    await wait(() => `the peer to hear the microphone at ${toneHz} Hz (last heard: ${json(heard)})`, async () => near((heard = peer.heard(ALICE))?.hz, toneHz));
  });

  await step('share «Экран 1» from the call\'s share button; its pictures reach the peer', async () => {
    await clickOn(page, button('Показать экран'), 'the call\'s share button «Показать экран»');
    // Where the page captures by itself, it asks the quality first; the shell's picker asks the rest.
    if (!share.picker) await clickOn(page, `document.querySelector('.sq-start')`, 'the quality picker\'s «Показать»');
    if (share.picker) {
      await clickOn(page, `[...document.querySelectorAll('.ssp [role=tab]')].find((t) => t.textContent === 'Весь экран')`, 'the picker\'s tab «Весь экран»');
      const tile = `[...document.querySelectorAll('.ssp-tile')].find((t) => /^Экран 1(?![0-9])/.test(t.querySelector('.ssp-title')?.textContent ?? ''))`;
      let picker = '';
      await wait(
        () => `«Экран 1» under «Весь экран»; the picker shows ${picker}`,
        async () => {
          picker = await evaluate(page, PICKER);
          return shows(tile);
        },
      );
      await clickOn(page, tile, '«Экран 1»');
    }
    let seen = null;
    let sharing = null;
    await wait(
      () => `pictures of ${share.identity} at the peer (decoded so far: ${json(seen)}; the call says ${json(sharing)})`,
      async () => {
        sharing = await evaluate(page, SHARE_STATE).catch(() => null);
        return ((seen = peer.seen(share.identity))?.frames ?? 0) >= 10;
      },
    );
    let track = null;
    await wait(() => `the room to forward the share in ${share.codec} (the track: ${json(track)})`, async () => {
      track = (await inLounge(share.identity))?.tracks.find((t) => t.source === 'screen_share') ?? null;
      return track && (!share.codec || track.codec === share.codec) && track.packets > 0;
    });
    log(`${engine}: показ у собеседника — ${seen.frames} кадров ${seen.width}×${seen.height}, ${track.codec}`);
  });

  // The microphone's tone lights the own row; with the page's own suppression on, the card's two bars read
  // the chain's input and output, and the peer still hears the tone through it.
  await step('see the own row in «Гостиная» speak, turn noise suppression on and see its card\'s «Микрофон» and «Собеседникам» move', async () => {
    // The call over the window folds back to the frame, where the voice bar is; on a slow machine
    // the call may come over the window only now.
    const denoiseShown = `((e) => !!e && (${uncovered})(e))(document.querySelector('.voice-bar .voice-denoise'))`;
    await wait('the voice bar, the call folded to the frame', async () => {
      if (await shows(button('Свернуть звонок'))) await clickOn(page, button('Свернуть звонок'), 'the call\'s fold button «Свернуть звонок»');
      return shows(denoiseShown);
    });
    await wait(`the own row of ${ALICE} in «Гостиная» to speak`, () => shows(`document.querySelector('.voice-member[data-voice-member="${ALICE}"]')?.dataset.speaking === 'true'`));
    const denoise = `document.querySelector('.voice-bar .voice-denoise')`;
    await hoverOn(page, denoise, 'the voice bar\'s noise-suppression switch');
    await wait('the card «Шумоподавление»', () => shows(`document.getElementById('voice-card-denoise')`));
    if (!(await shows(`${denoise}.getAttribute('aria-pressed') === 'true'`))) await clickOn(page, denoise, 'the noise-suppression switch');
    await wait('noise suppression to be on', () => shows(`${denoise}.getAttribute('aria-pressed') === 'true' && !${denoise}.hasAttribute('aria-busy')`));
    let read = null;
    await wait(
      () => `the card «Шумоподавление» with «Микрофон» and «Собеседникам» above zero (read: ${json(read)})`,
      async () => {
        read = await evaluate(page, METERS);
        return read?.['Микрофон'] > 0 && read?.['Собеседникам'] > 0;
      },
    );
    let heard = null;
    await wait(() => `the peer to hear the suppressed microphone at ${toneHz} Hz (last heard: ${json(heard)})`, async () => near((heard = peer.heard(ALICE))?.hz, toneHz));
  });

  // The fine checkerboard of the walk's camera is what tells the pictures apart: a blur takes it off
  // the room, a sharp person keeps it; a scene or an own picture puts something else in the room.
  await step('stop the share, turn the camera on in «Гостиная», then choose «Сильное размытие», «Ночной город» and an own picture: the peer sees the room go and the person stay sharp', async () => {
    const readings = {};
    let track = null;
    let got = null;
    const reading = () => {
      got = peer.camera(ALICE);
      if (!got) return null;
      const { picture } = got;
      return { picture, border: Math.round(detail(picture, BORDER)), centre: Math.round(detail(picture, CENTRE)), borderColour: meanColour(picture, BORDER) };
    };
    const view = (r) => (r ? { frames: got?.frames, size: `${r.picture.width}×${r.picture.height}`, border: r.border, centre: r.centre, borderColour: r.borderColour } : null);
    // Waits until the peer's newest camera picture passes `test`; says what it measured and what the page said.
    const settle = async (name, what, test) => {
      let last = null;
      await wait(
        () => `the peer's camera pictures of ${ALICE} with ${what} (the peer measured ${json(view(last))}; before: ${json(readings)}; the room's camera track: ${json(track)})`,
        async () => {
          track = (await inLounge(ALICE))?.tracks.find((t) => t.source === 'camera') ?? null;
          last = reading();
          return last && test(last);
        },
      );
      readings[name] = { border: last.border, centre: last.centre, borderColour: last.borderColour };
      return last;
    };

    // The share ends first: the camera's mask is measured on its own, as a machine of two cores allows.
    const stopShare = reachable(`[...document.querySelectorAll('button')].filter((b) => b.getAttribute('aria-label')?.startsWith('Остановить показ экрана'))`);
    await clickOn(page, stopShare, 'the voice bar\'s «Остановить показ экрана»');
    await wait(`the share of ${share.identity} to leave the room`, async () => !(await inLounge(share.identity))?.tracks.some((t) => t.source === 'screen_share'));
    await clickOn(page, button('Включить камеру'), 'the voice bar\'s «Включить камеру»');
    const dialog = `document.querySelector('.camc')`;
    // A user who never chose a background shows the room as it is.
    await wait('the camera\'s preview, with «Нет» for its background', () => shows(`${radio(dialog, 'Нет')}?.getAttribute('aria-checked') === 'true'`));
    const show = `[...${dialog}.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Показать')`;
    await wait('the preview to show the camera, «Показать» enabled', () => shows(`${dialog}.textContent.includes('Пока вы не нажали «Показать», камера в комнату не идёт.') && !${show}?.disabled`));
    await clickOn(page, show, 'the preview\'s «Показать»');
    await wait('the preview to close', async () => !(await shows(dialog)));
    // The encoder starts soft and sharpens: the room is read once its checkerboard arrives.
    const raw = await settle('raw', 'the room\'s checkerboard sharp', (r) => r.border > 400 && r.centre > 400);

    await clickOn(page, button('Настройки пользователя'), 'the settings button of the user panel');
    await clickOn(page, `[...document.querySelectorAll('.settings-rail-item')].find((b) => b.textContent.includes('Голос и видео'))`, 'the settings\' «Голос и видео»');
    const section = `[...document.querySelectorAll('.set-section')].find((s) => s.querySelector('.set-h')?.textContent === 'Фон видео')`;
    await clickOn(page, radio(section, 'Сильное размытие'), '«Сильное размытие» under «Фон видео»');
    const blurred = await settle('blur', 'the room blurred and the person sharp', (r) => r.border < raw.border * 0.15 && r.centre > raw.centre * 0.5);

    await clickOn(page, radio(section, 'Ночной город'), '«Ночной город» under «Фон видео»');
    let scene = null;
    await settle('scene', 'the scene in the room (far from the room and from its blur) and the person sharp', (r) => {
      scene = { fromRoom: Math.round(lumaDistance(r.picture, raw.picture, BORDER)), fromBlur: Math.round(lumaDistance(r.picture, blurred.picture, BORDER)) };
      return scene.fromRoom > 20 && scene.fromBlur > 20 && r.centre > raw.centre * 0.5;
    });
    Object.assign(readings.scene, scene);

    await setInputFiles(page, `${section}?.querySelector('input[type=file]')`, [camera.ownBackground]);
    await wait('«Свой фон добавлен и выбран.» under «Фон видео»', () => shows(`${section}?.querySelector('.bgp-status')?.textContent === 'Свой фон добавлен и выбран.'`));
    await settle('own', `the own picture's colour ${json(OWN_COLOUR)} in the room and the person sharp`, (r) =>
      r.borderColour.every((c, i) => Math.abs(c - OWN_COLOUR[i]) < 30) && r.border < raw.border * 0.15 && r.centre > raw.centre * 0.5,
    );
    await pressKey(page, 'Escape');
    await clickOn(page, button('Выключить камеру'), 'the voice bar\'s «Выключить камеру»');
    await wait(`the camera of ${ALICE} to go from the room`, async () => !(await inLounge(ALICE))?.tracks.some((t) => t.source === 'camera'));
    log(`${engine}: камера у собеседника (мелкая деталь края и центра) — ${json(readings)}`);
  });

  await step('open the settings window, then leave the call', async () => {
    await clickOn(page, button('Настройки пользователя'), 'the settings button of the user panel');
    const settings = `[...document.querySelectorAll('[role=dialog]')].find((d) => (d.getAttribute('aria-label') ?? document.getElementById(d.getAttribute('aria-labelledby'))?.textContent) === 'Настройки')`;
    await wait('the settings window «Настройки»', () => shows(settings));
    await pressKey(page, 'Escape');
    await wait('the settings window to close on Escape', async () => !(await shows(settings)));
    await clickOn(page, `document.querySelector('.voice-bar .voice-leave')`, 'the voice bar\'s leave button');
    await wait(`${ALICE} to leave the room`, async () => !(await inLounge(ALICE)) && !(await inLounge(`${ALICE}~v`)));
  });
}
