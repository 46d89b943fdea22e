// The press that last closed a menu from outside, so that the trigger it landed on can tell that
// this very press already closed its menu.
let lastPress: Event | null = null;

export const noteOutsidePress = (event: Event): void => {
  lastPress = event;
};

export const closedByPress = (event: Event): boolean => event === lastPress;
