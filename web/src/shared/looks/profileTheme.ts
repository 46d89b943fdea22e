// The card's background: a collection key or an own theme "theme:#top,#bottom".
import { возможностьДоступна } from '../capabilities';
import { разобратьЦвет, яркостьЦвета } from '../colours';
import { коллекцияСуществует } from './collections';
import { LIGHT_LUMINANCE } from './contrast';

const THEME = /^theme:(#[0-9a-f]{6}),(#[0-9a-f]{6})$/;

export function разобратьТемуПрофиля(value: unknown): Readonly<{ верх: string; низ: string }> | null {
  const match = typeof value === 'string' ? THEME.exec(value) : null;
  return match ? Object.freeze({ верх: match[1], низ: match[2] }) : null;
}

export const фонПрофиляСуществует = (value: unknown): boolean => коллекцияСуществует(value) || разобратьТемуПрофиля(value) !== null;

export function текстТемыПрофиля(colour: unknown): '#000000' | '#ffffff' {
  const rgb = typeof colour === 'string' && /^#[0-9a-f]{6}$/.test(colour) ? разобратьЦвет(colour) : null;
  return rgb && яркостьЦвета(rgb) > LIGHT_LUMINANCE ? '#000000' : '#ffffff';
}

export const фонПрофиляДоступен = (value: unknown, level: string): boolean =>
  фонПрофиляСуществует(value) && возможностьДоступна('фон карточки профиля', level);
export const эффектПрофиляДоступен = (value: unknown, level: string): boolean =>
  коллекцияСуществует(value) && возможностьДоступна('эффекты карточки профиля', level);
export const рамкаПрофиляДоступна = (value: unknown, level: string): boolean =>
  коллекцияСуществует(value) && возможностьДоступна('рамка карточки профиля', level);
