import { describe, expect, it } from 'vitest';
import { steamAddress } from './steamLink';

describe('Steam sign-in link', () => {
  it.each([
    ['', false, '/auth/steam'],
    ['', true, '/auth/steam?app=1'],
    ['?continue=%2Finvite%2FAbCd1234', false, '/auth/steam?continue=%2Finvite%2FAbCd1234'],
    ['?continue=%2Fu%2F76561198000000001', true, '/auth/steam?app=1&continue=%2Fu%2F76561198000000001'],
    ['?continue=%2F%2Fevil.example%2Fsteal', false, '/auth/steam'],
    ['?continue=%2F%5Cevil.example', false, '/auth/steam'],
    ['?continue=%2F%09%2Fevil.example', false, '/auth/steam'],
    ['?continue=https%3A%2F%2Fevil.example%2F', false, '/auth/steam'],
    ['?continue=javascript%3Aalert(1)', true, '/auth/steam?app=1'],
  ])('%s (app %s)', (search, appTrip, expected) => {
    expect(steamAddress(search, appTrip)).toBe(expected);
  });
});
