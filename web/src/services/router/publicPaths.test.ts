import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { choosePublicMode, GUIDE_PATHS, type PageFacts } from './publicPaths';

const browser: PageFacts = {
  pathname: '/',
  hash: '',
  search: '',
  protocol: 'https:',
  hostname: 'quoval.ru',
  standalone: false,
  nativeBridge: false,
  hadSession: false,
};

describe('choosePublicMode', () => {
  it.each([
    [{}, 'landing'],
    [{ hadSession: true }, null],
    [{ hadSession: true, hash: '#lp-voice' }, 'landing'],
    [{ pathname: '/pricing/' }, 'pricing'],
    [{ pathname: '/download' }, 'download'],
    [{ pathname: '/privacy' }, 'legal'],
    [{ pathname: '/golosovoy-chat-dlya-cs2' }, 'guide'],
    [{ pathname: '/sravnenie-golosovyh-chatov/' }, 'guide'],
    [{ pathname: '/channels/@me' }, null],
    [{ search: '?app=1' }, null],
    [{ nativeBridge: true, pathname: '/pricing' }, null],
    [{ hostname: 'quorin.localhost', protocol: 'http:' }, null],
    [{ protocol: 'quorin:' }, null],
    [{ standalone: true }, null],
    [{ pathname: '/download//' }, 'download'],
    [{ pathname: '///' }, 'landing'],
    [{ pathname: '/index.html' }, null],
    [{ pathname: '/download/QUORIN-setup' }, null],
    [{ pathname: '/terms/archive' }, null],
    [{ hash: '#lp-screen', hadSession: true, nativeBridge: true }, null],
  ])('%j gives %s', (facts, mode) => {
    expect(choosePublicMode({ ...browser, ...facts })).toBe(mode);
  });

  it('the theme boot script knows every public path', () => {
    const boot = readFileSync(resolve(__dirname, '../../../public/theme-boot.js'), 'utf8');
    for (const path of [...GUIDE_PATHS, '/download', '/pricing', '/terms', '/privacy', '/community-guidelines']) {
      expect(boot).toContain(`'${path}'`);
    }
  });
});
