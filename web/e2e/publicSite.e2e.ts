// The public site as a stranger's plain browser meets it, under the shell's page policy.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { mkdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { pcmWav } from '../../tools/sfx/pcmWav.mjs';
import { control, offClientSignedIn, useHarness } from './harness';

// The capture benches' fake microphone plays the benches' own synthetic voice in a loop.
const scratch = mkdtempSync(join(tmpdir(), 'quorin-site-'));
const VOICE = join(scratch, 'voice.wav');
const signalPath = '../public/speech-signal.js';
const { buildSignal } = (await import(/* @vite-ignore */ signalPath)) as { buildSignal(): Float32Array };
const voice = buildSignal();
writeFileSync(VOICE, pcmWav(48_000, voice.length, (i) => Math.max(-1, Math.min(1, voice[i])) * 32767));

const h = useHarness(['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${VOICE}`, '--autoplay-policy=no-user-gesture-required'], {
  pagePolicy: true,
});
const SHOTS = resolve(__dirname, '../../build/shots');
const MAC = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0 Safari/537.36';
const LINUX = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0 Safari/537.36';
const WINDOWS = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0 Safari/537.36';

/** A fresh tab that records every policy violation and page error from its first script on. */
async function strangerTab(userAgent?: string): Promise<{ page: Page; troubles: string[] }> {
  const page = await h.context.newPage();
  const troubles: string[] = [];
  page.on('pageerror', (error) => troubles.push(`ошибка: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' && !/Failed to load resource/.test(message.text())) troubles.push(message.text());
  });
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) => console.error(`политика: ${event.violatedDirective} ${event.blockedURI}`));
  });
  if (userAgent) await (await h.context.newCDPSession(page)).send('Emulation.setUserAgentOverride', { userAgent });
  return { page, troubles };
}

const landingShown = (page: Page) => page.locator('main.lp[data-public-mode="landing"] .lp-hero').waitFor();
const ctaTexts = (page: Page) =>
  page.locator('.lp-hero .lp-cta a').evaluateAll((links) => links.map((link) => [link.textContent?.replaceAll('\u00a0', ' '), link.getAttribute('href'), link.className]));
const appRequested = (urls: string[]) => urls.some((url) => /\/assets\/appMain-/.test(url));

beforeEach(async () => {
  h.service.state.reset();
  await h.context.clearCookies();
});

describe('the boot decision on "/"', () => {
  it('401 shows the landing, a late answer and a signed-in one the application', async () => {
    const { page, troubles } = await strangerTab();
    const fetched: string[] = [];
    page.on('request', (request) => fetched.push(request.url()));
    await page.goto(`${h.service.origin}/`);
    await landingShown(page);
    expect(appRequested(fetched)).toBe(false);
    expect(await page.locator('#qz-static').count()).toBe(0);
    expect(await page.title()).toBe('QUORIN — голосовой чат для своих');
    expect(await page.locator('link[rel="canonical"]').getAttribute('href')).toMatch(/\/$/);

    // A late answer declines the landing: the application loads, and finding nobody signed in it
    // draws the landing itself.
    await control(h.service, 'script', { path: '/auth/me', passThrough: true, delayMs: 1300 });
    fetched.length = 0;
    await page.reload();
    await landingShown(page);
    expect(appRequested(fetched)).toBe(true);
    await page.close();

    await offClientSignedIn(h);
    await h.page.evaluate(() => localStorage.removeItem('quoval_had_session'));
    await h.page.goto(`${h.service.origin}/`);
    await h.page.locator('main[data-app="quorin"]').waitFor();
    expect(await h.page.locator('.lp-hero').count()).toBe(0);
    expect(troubles).toEqual([]);
  });
});

describe('the landing', () => {
  it.each([
    [MAC, [['Открыть в браузере', '/login', 'lp-button lp-button-light'], ['Все варианты', '/download', 'lp-button lp-button-quiet']]],
    [LINUX, [['Открыть в браузере', '/login', 'lp-button lp-button-light'], ['Все варианты', '/download', 'lp-button lp-button-quiet']]],
    [WINDOWS, [['Скачать для Windows', '/download/QUORIN-setup.exe', 'lp-button lp-button-light'], ['Открыть в браузере', '/login', 'lp-button lp-button-amber']]],
  ])('%s gets its call to action', async (userAgent, expected) => {
    const { page, troubles } = await strangerTab(userAgent);
    await page.goto(`${h.service.origin}/`);
    await landingShown(page);
    expect(await ctaTexts(page)).toEqual(expected);
    expect(troubles).toEqual([]);
    await page.close();
  });

  it('with reduced motion the floats stand still and every feature shows; "/#lp-screen" marks "Демонстрация"', async () => {
    const { page, troubles } = await strangerTab();
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.goto(`${h.service.origin}/#lp-screen`);
    await landingShown(page);
    const current = page.getByRole('navigation', { name: 'Основная навигация' }).getByRole('link', { name: 'Демонстрация' });
    await expect.poll(() => current.getAttribute('aria-current')).toBe('location');
    await expect.poll(() => page.evaluate(() => Math.abs(document.getElementById('lp-screen')!.getBoundingClientRect().top) < 120)).toBe(true);
    await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight / 2));
    const motion = await page.evaluate(() => ({
      hidden: document.querySelectorAll('.lp-feature[data-revealed="false"]').length,
      moving: [...document.querySelectorAll<HTMLElement>('.lp-float')].filter((float) => getComputedStyle(float).transform !== 'none' || float.getAnimations().length > 0).length,
      floats: document.querySelectorAll('.lp-float').length,
    }));
    expect(motion).toEqual({ hidden: 0, moving: 0, floats: expect.any(Number) });
    expect(motion.floats).toBeGreaterThan(0);

    // Without the request, the sections below the fold wait for their reveal.
    await page.emulateMedia({ reducedMotion: 'no-preference' });
    await page.goto(`${h.service.origin}/`);
    await landingShown(page);
    expect(await page.locator('.lp-feature[data-revealed="false"]').count()).toBeGreaterThan(0);
    expect(troubles).toEqual([]);
    await page.close();
  });

  it('a remembered invite whose preview fails shows no banner and no error; a missing picture hides itself', async () => {
    const { page, troubles } = await strangerTab();
    await page.route('**/land/3d/face-anya.webp', (route) => route.fulfill({ status: 404 }));
    await page.goto(`${h.service.origin}/login`);
    await page.evaluate(() => localStorage.setItem('quoval.invite', JSON.stringify({ код: 'vecher123', вид: 'сервер', когда: Date.now() })));
    await control(h.service, 'script', { path: '/api/invite-preview/vecher123', status: 500, body: { error: 'boom' } });
    const asked = page.waitForRequest((request) => request.url().includes('/api/invite-preview/vecher123'));
    await page.goto(`${h.service.origin}/`);
    await landingShown(page);
    await (await asked).response();
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    expect(await page.locator('.lp-hero .invite-banner').count()).toBe(0);
    // The picture hides itself on its error event, which comes on its own time after the preview's answer.
    await expect.poll(() => page.locator('.sc-face img[src$="face-anya.webp"]').first().evaluate((image: HTMLImageElement) => image.hidden)).toBe(true);
    // The pictures the build wrote decode: every loaded float and face has its size.
    const pictures = await page.locator('.lp-hero img').evaluateAll((images: HTMLImageElement[]) => images.filter((image) => image.complete && !image.hidden).map((image) => image.naturalWidth > 0));
    expect(pictures.length).toBeGreaterThan(3);
    expect(pictures.every(Boolean)).toBe(true);
    expect(troubles).toEqual([]);
    await page.close();
  });
});

describe('pages for readers without scripts', () => {
  it('a crawler fetching a game page finds its breadcrumb in the structured data and its text in the static copy', async () => {
    const answer = await fetch(`${h.service.origin}/golosovoy-chat-dlya-cs2`);
    expect(answer.headers.get('content-security-policy')).toContain("script-src 'self' 'wasm-unsafe-eval'");
    const html = await answer.text();
    const graph = (JSON.parse(/<script type="application\/ld\+json">([\s\S]*?)<\/script>/.exec(html)![1]) as { '@graph': { '@type': string; itemListElement?: { name: string }[] }[] })['@graph'];
    expect(graph.find((node) => node['@type'] === 'BreadcrumbList')?.itemListElement?.map((item) => item.name)).toEqual(['QUORIN', 'Голосовой чат для игр', 'CS2']);
    expect(html.slice(html.indexOf('id="qz-static"'))).toContain('Рация по клавише');
    const robots = await (await fetch(`${h.service.origin}/robots.txt`)).text();
    expect(robots).toContain('Disallow: /*-probe.html$');
  });
});

describe('how the pages look', () => {
  it('landing, download, a guide and a document, wide and narrow, in the default theme even for a device set to light', async () => {
    const { page, troubles } = await strangerTab(WINDOWS);
    await mkdir(SHOTS, { recursive: true });
    await page.goto(`${h.service.origin}/login`);
    // A returning visitor whose application wears the light theme: the boot script applies it, the
    // public pages put the default back.
    await page.evaluate(() => {
      localStorage.clear();
      localStorage.setItem('quoval_had_session', '1');
      localStorage.setItem('quoval_тема', 'light');
    });
    for (const [name, path, ready] of [
      ['site-landing', '/#lp-title', '.lp-hero'],
      ['site-download', '/download', '.dl-hero'],
      ['site-guide', '/golosovoy-chat-dlya-cs2', '.gd-hero'],
      ['site-templates', '/server-dlya-druzey#shablony', '.gd-templates'],
      ['site-terms', '/terms', '.legal-document'],
    ] as const) {
      for (const [width, height] of [
        [1280, 860],
        [390, 844],
      ]) {
        await page.setViewportSize({ width, height });
        await page.goto(h.service.origin + path);
        await page.locator(ready).waitFor();
        await expect.poll(() => page.locator('#boot').count()).toBe(0);
        expect(await page.evaluate(() => document.documentElement.getAttribute('data-тема')), path).toBeNull();
        await page.evaluate(() => document.fonts.ready);
        await page.screenshot({ path: `${SHOTS}/${name}-${width}.png` });
      }
    }
    // At the very bottom of a long document its last, short section is the current one.
    await page.setViewportSize({ width: 1280, height: 860 });
    await page.goto(`${h.service.origin}/privacy`);
    await page.locator('.legal-document').waitFor();
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    const contents = page.getByRole('navigation', { name: 'Разделы' });
    await expect.poll(() => contents.locator('a[data-here]').textContent()).toContain('Изменения политики');
    expect(troubles).toEqual([]);
    await page.close();
  });
});

describe('the gate benches', () => {
  const logOf = async (path: string, last: RegExp) => {
    const { page, troubles } = await strangerTab();
    await page.goto(h.service.origin + path);
    await expect.poll(() => page.locator('#log').textContent(), { timeout: 30_000 }).toMatch(last);
    const text = (await page.locator('#log').textContent()) ?? '';
    const classes = await page.locator('#log span').evaluateAll((spans) => spans.map((span) => `${span.className}: ${span.textContent?.trim()}`));
    await page.close();
    return { text, classes, troubles };
  };

  it('render offline through the shipped gate, the same numbers every time, under the page policy', async () => {
    const gate = await logOf('/gate-probe.html', /ПАУЗА ЗАГЛУШЕНА НА/);
    expect(gate.troubles).toEqual([]);
    expect(gate.classes).toContain('ok: Согласная дожила до выхода — просмотр вперёд работает.');
    expect(gate.text).not.toContain('ОШИБКА');

    const clicks = await logOf('/clicks-probe.html', /ГОТОВО/);
    expect(clicks.troubles).toEqual([]);
    expect(clicks.text).not.toContain('ОШИБКА');
    const opens = [...clicks.text.matchAll(/держал микрофон открытым (-?[\d.]+) мс \(было (-?[\d.]+)\)/g)].map((match) => [Number(match[1]), Number(match[2])]);
    expect(opens).toHaveLength(4);
    // Counted to exact zero, a click no longer reads as its whole window (0.4 s for the first one).
    // The earlier tuning (release 40 ms, hold after a bare sound 180 ms) held each click far longer.
    for (const [now, then] of opens) {
      expect(now).toBeLessThan(400);
      expect(now).toBeLessThan(then);
    }
    expect(clicks.text).toContain('\n── ИТОГ ───────────────────────────────────────\n');
    expect(clicks.text).toMatch(/РАЗРЫВ ВНУТРИ СЛОВА \(перемычка между слогами\): 0\.0 мс из 60/);
    expect((await logOf('/clicks-probe.html', /ГОТОВО/)).text).toBe(clicks.text);
  });
});

describe('the other benches', () => {
  // Without the model files the DeepFilterNet rows run on the voice engine's small stand-in engine.
  const engine = () => {
    const out = join(scratch, 'engine.wasm');
    execFileSync('wat2wasm', [resolve(import.meta.dirname, '../df/testing/fixtureEngine.wat'), '-o', out]);
    return readFileSync(out);
  };

  /** A bench tab whose DeepFilterNet files are the stand-in engine and `model`. */
  async function benchTab(path: string, model: number[]) {
    const tab = await strangerTab();
    const wasm = engine();
    await tab.page.route('**/df/df_bg.wasm', (route) => route.fulfill({ body: wasm, contentType: 'application/wasm' }));
    await tab.page.route('**/df/model.dfmodel', (route) => route.fulfill({ body: Buffer.from(model), contentType: 'application/octet-stream' }));
    await tab.page.goto(h.service.origin + path);
    return tab;
  }

  const logText = (page: Page, selector = '#log') => page.locator(selector).evaluate((element) => element.textContent ?? '');
  const finished = async (page: Page, last: RegExp, selector = '#log') => {
    await expect.poll(() => logText(page, selector), { timeout: 150_000, interval: 1000 }).toMatch(last);
    return logText(page, selector);
  };
  const numbers = (text: string, label: string) => [...text.matchAll(new RegExp(`${label}:? (-?\\d+\\.\\d) `, 'g'))].map((match) => Number(match[1]));
  const badLines = (page: Page) => page.locator('#log .bad').allTextContents();

  it('show their numbers from the synthetic voice under the page policy, and skip an engine that did not start', async () => {
    const good = [1, 2, 3];
    const tabs = {
      aec: await benchTab('/aec-probe.html', good),
      agc: await benchTab('/agc-probe.html?short', good),
      denoise: await benchTab('/denoise-compare.html?short', []),
      cpu: await benchTab('/engine-cpu.html?short', good),
      df: await benchTab('/df-probe.html', good),
      diag: await benchTab('/df-diag.html', good),
      opus: await benchTab('/opus-probe.html', good),
      dtx: await benchTab('/dtx-probe.html?short', good),
      audio: await benchTab('/audio-probe.html', good),
    };
    await tabs.df.page.getByRole('button', { name: 'Прогнать' }).click();
    await tabs.dtx.page.getByRole('button', { name: 'Прогнать сценарий' }).click();
    for (const section of ['Показать', 'Запустить (~8 с)']) await tabs.audio.page.getByRole('button', { name: section }).first().click();

    const [aec, agc, denoise, cpu, df, opus, dtx, diag] = await Promise.all([
      finished(tabs.aec.page, /ГОТОВО/),
      finished(tabs.agc.page, /ГОТОВО/),
      finished(tabs.denoise.page, /ГОТОВО/),
      finished(tabs.cpu.page, /ГОТОВО/),
      finished(tabs.df.page, /СКОРОСТЬ/),
      finished(tabs.opus.page, /ГОТОВО/),
      finished(tabs.dtx.page, /Экономия канала/),
      finished(tabs.diag.page, /atten_lim=50: /),
    ]);
    for (const text of [aec, agc, denoise, cpu, df, opus, dtx, diag]) expect(text).not.toContain('ОШИБКА');

    // Every condition of the echo probe aligned with the baseline and printed its seven figures.
    for (const tag of ['NS', 'EC', 'DT', 'DTV']) expect(aec.match(new RegExp(`^  ${tag} [^:\\n]+: -?\\d+\\.\\d дБ$`, 'gm'))?.length, tag).toBeGreaterThanOrEqual(5);
    expect(Number(/Слов в записи: (\d+) /.exec(aec)?.[1])).toBeGreaterThanOrEqual(7);
    expect(numbers(agc, 'АУ ПОДНЯЛО РЕЧЬ НА')).toHaveLength(1);
    expect(agc).toMatch(/Источник: НОРМАЛЬНЫЙ МИКРОФОН/);
    expect(agc).toMatch(/уровень по словам, дБFS: (\d+\.\dс -?\d+\.\d {0,2})+/);

    // The stand-in engine that did not start is named and skipped, never measured as a pass-through.
    expect(await badLines(tabs.denoise.page)).toContainEqual(expect.stringMatching(/^DeepFilterNet НЕ ПОДНЯЛСЯ: /));
    expect(denoise).not.toContain('── DeepFilterNet 3');
    expect(numbers(denoise, 'ЗАДЕРЖКА')).toHaveLength(2);
    expect(denoise).toMatch(/ЩЕЛЧОК ПО КЛАВИШЕ: -?\d+\.\d дБ \(слово при этом -?\d+\.\d дБ\)/);
    expect(cpu).toMatch(/\(RNNoise: SIMD (есть|нет)\)/);
    expect(cpu.match(/ВЫЗОВОВ: \d+ за 2 с/g)).toHaveLength(3);

    // The stand-in engine halves its input: a model that came up and keeps the voice's shape.
    expect(df).toContain('Модель поднялась, кадр 480');
    expect(df).toMatch(/ЗАДЕРЖКА МОДЕЛИ: \d+\.\d мс \(\d+ отсчётов\)/);

    // On the main thread, under the same policy: the module loads and the processor starts.
    expect(diag).toContain('Класс получен: да');
    expect(diag).toMatch(/первые байты модели: 1 2 3 \(gzip = 1f 8b\)/);
    expect(diag).toContain('atten_lim=50: КОНСТРУКТОР ПРОШЁЛ');
    expect(opus.match(/^ +\d+ к +\d+\.\d к/gm)).toHaveLength(5);
    expect(dtx).toContain('Соединение поднялось.');
    expect(dtx).toMatch(/fmtp: .*a=fmtp:\d+ [^|]*useinbandfec=1;usedtx=1;stereo=0;maxaveragebitrate=40000/);
    expect(dtx).toMatch(/Первое открытие гейта: пакеты через \d+ мс, звук на приёмнике через \d+ мс/);
    await expect.poll(() => tabs.dtx.page.getByRole('button', { name: 'Прогнать сценарий' }).isEnabled()).toBe(true);

    const audio = await finished(tabs.audio.page, /мост MediaStream: {2}медиана \d+\.\d\d мс|не удалось/, '#out1');
    expect(audio).toMatch(/медиана/);
    expect(await logText(tabs.audio.page, '#out0')).toMatch(/^sampleRate {6}48000 Hz/);

    await mkdir(SHOTS, { recursive: true });
    for (const [name, tab] of [
      ['bench-dtx', tabs.dtx],
      ['bench-denoise', tabs.denoise],
    ] as const) {
      for (const width of [1280, 390]) {
        await tab.page.setViewportSize({ width, height: 860 });
        await tab.page.screenshot({ path: `${SHOTS}/${name}-${width}.png`, fullPage: true });
      }
    }
    for (const { page, troubles } of Object.values(tabs)) {
      expect(troubles).toEqual([]);
      await page.close();
    }
  }, 240_000);
});
