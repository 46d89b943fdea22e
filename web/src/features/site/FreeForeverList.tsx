// The list of what stays free, each line with the icon its words call for.
import { Clock, Desktop, HardDrives, type Icon, Microphone, Sparkle, Users, UsersThree } from '@phosphor-icons/react';
import { PERMANENTLY_FREE_FEATURES } from './freeForever';
import { publicTypeset } from './publicText';

const RULES: readonly [(text: string) => boolean, Icon][] = [
  [(text) => text.includes('голос') && text.includes('качество'), Microphone],
  [(text) => /демонстрац|экран/.test(text), Desktop],
  [(text) => text.includes('человек'), UsersThree],
  [(text) => text.includes('длительн'), Clock],
  [(text) => text.includes('сервер'), HardDrives],
  [(text) => text.includes('друз'), Users],
];

export const freeIconOf = (text: string): Icon => RULES.find(([matches]) => matches(text.toLocaleLowerCase('ru')))?.[1] ?? Sparkle;

export function FreeForeverList() {
  return (
    <ul className="lp-free-list">
      {PERMANENTLY_FREE_FEATURES.map((text) => {
        const Mark = freeIconOf(text);
        return (
          <li key={text}>
            <Mark aria-hidden="true" weight="bold" />
            <span>{publicTypeset(text)}</span>
          </li>
        );
      })}
    </ul>
  );
}
