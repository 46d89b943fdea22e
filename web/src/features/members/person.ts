// The person a menu acts on, as every list that opens one knows them.
export interface Person {
  steamId64: string;
  name: string;
  avatar?: string | null;
}
