import { describe, expect, it } from 'vitest';
import { inviteTileShown, overlayAvatarSize, overlayLabel, overlayTitle, peopleCount } from './overlayText';

describe('overlay texts', () => {
  it.each([
    [1, '1 человек'],
    [2, '2 человека'],
    [4, '4 человека'],
    [5, '5 человек'],
    [12, '12 человек'],
    [14, '14 человек'],
    [21, '21 человек'],
    [22, '22 человека'],
    [112, '112 человек'],
    [123, '123 человека'],
  ])('%i people read "%s"', (count, text) => {
    expect(peopleCount(count)).toBe(text);
  });

  it('the title says reconnecting first, then the focused screen, else the channel', () => {
    expect(overlayTitle({ reconnecting: true, channelName: 'Гостиная', screenOf: 'Аня' })).toBe('Переподключение…');
    expect(overlayTitle({ reconnecting: false, channelName: 'Гостиная', screenOf: 'Аня' })).toBe('Гостиная · Экран Аня');
    expect(overlayTitle({ reconnecting: false, channelName: 'Гостиная', screenOf: null })).toBe('Гостиная');
  });

  it('the label adds the count and who is rung', () => {
    expect(overlayLabel('Звонок', 3, [])).toBe('Звонок, 3 человека');
    expect(overlayLabel('Звонок', 1, ['Аня', 'Боря'])).toBe('Звонок, 1 человек, звоним: Аня, Боря');
  });

  it('the invite tile stands only for a lone user nobody is ringing, outside the strip', () => {
    expect(inviteTileShown(1, 0, false)).toBe(true);
    expect(inviteTileShown(0, 0, false)).toBe(true);
    expect(inviteTileShown(2, 0, false)).toBe(false);
    expect(inviteTileShown(1, 1, false)).toBe(false);
    expect(inviteTileShown(1, 0, true)).toBe(false);
  });

  it('avatars follow the tile width between 28 and 96 px, 40 px in the strip', () => {
    expect(overlayAvatarSize(true, 400)).toBe(40);
    expect(overlayAvatarSize(false, 200)).toBe(61);
    expect(overlayAvatarSize(false, 40)).toBe(28);
    expect(overlayAvatarSize(false, 1000)).toBe(96);
  });
});
