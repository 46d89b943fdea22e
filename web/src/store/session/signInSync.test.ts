// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { setupRestStub } from '../core/restStubForTests';
import { app, setApp } from '../core/useApp';
import { seedSync } from './signInSync';

setupRestStub();

const at = (minute: number) => new Date(Date.UTC(2026, 0, 1, 0, minute)).toISOString();

describe('read state of the sign-in record', () => {
  it('seeds orders and mutes, and read times clear what they cover', () => {
    setApp({ unread: { a: 2, b: 4 }, mentioned: { a: true }, lastRead: { a: at(1), b: at(9) }, readMarks: { a: at(1), b: at(9) } });
    seedSync(['d1', 'd2'], ['g2', 'g1'], { a: at(5), b: at(3), z: 'вчера' }, { g1: null }, ['d2']);
    expect(app()).toMatchObject({ dmOrder: ['d1', 'd2'], guildOrder: ['g2', 'g1'], dmPins: ['d2'], mutes: { g1: null } });
    expect(app().lastRead).toEqual({ a: at(5), b: at(9) });
    expect(app().unread).toEqual({ b: 4 });
    expect(app().mentioned).toEqual({});
    expect(app().readMarks).toEqual({ a: null, b: at(9) });
  });
});
