import { describe, expect, it } from 'vitest';
import { choosePublicMode, type PageFacts } from './publicPaths';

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
    [{ pathname: '/channels/@me' }, null],
    [{ search: '?app=1' }, null],
    [{ nativeBridge: true, pathname: '/pricing' }, null],
    [{ hostname: 'quorin.localhost', protocol: 'http:' }, null],
    [{ protocol: 'quorin:' }, null],
    [{ standalone: true }, null],
  ])('%j gives %s', (facts, mode) => {
    expect(choosePublicMode({ ...browser, ...facts })).toBe(mode);
  });
});
