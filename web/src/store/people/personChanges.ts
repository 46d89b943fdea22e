// Guild members and voice rosters keep copies of a person's looks; their domains, above this one,
// hand in how their copies follow a change of the person.
export interface PersonChange {
  id: string;
  /** The changed fields as the frame gave them. */
  fields: Record<string, unknown>;
}

const followers: ((change: PersonChange) => void)[] = [];

export function followPersonChanges(follow: (change: PersonChange) => void): void {
  followers.push(follow);
}

export function tellPersonChange(change: PersonChange): void {
  for (const follow of followers) follow(change);
}
