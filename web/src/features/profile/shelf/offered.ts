// What a picker offers: its catalogue without withdrawn items (the one worn stays), split into the
// person's own and those their level does not open yet.
export interface Offer {
  ключ: string;
  имя: string;
}

export function offeredItems<T extends Offer>(catalogue: readonly T[], worn: string | null, withdrawn: (item: string) => boolean, available: (item: string) => boolean): { own: T[]; shop: T[] } {
  const offered = catalogue.filter((entry) => entry.ключ === worn || !withdrawn(entry.ключ));
  return { own: offered.filter((entry) => available(entry.ключ)), shop: offered.filter((entry) => !available(entry.ключ)) };
}
