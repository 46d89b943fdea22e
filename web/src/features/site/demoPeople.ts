// The six people of the landing's mock, each with a face picture under /land/3d/.
export interface DemoPerson {
  key: string;
  name: string;
  colour: string;
  tone: string;
  speaking?: boolean;
  muted?: boolean;
}

export const DEMO_PEOPLE: readonly DemoPerson[] = [
  { key: 'anya', name: 'Аня', colour: '#e0a35f', tone: 'amber', speaking: true },
  { key: 'misha', name: 'Миша', colour: '#6f9bd1', tone: 'blue' },
  { key: 'katya', name: 'Катя', colour: '#c77dab', tone: 'pink', speaking: true },
  { key: 'dima', name: 'Дима', colour: '#7bb38a', tone: 'green', muted: true },
  { key: 'lena', name: 'Лена', colour: '#d9785f', tone: 'red' },
  { key: 'tolya', name: 'Толя', colour: '#9a8ad6', tone: 'violet' },
];
