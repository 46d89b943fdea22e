// A list put in a saved order of ids; items the order does not name follow in their own order.
export function orderBy<T extends { id: string }>(list: readonly T[], order: readonly string[]): T[] {
  const listed = order.map((id) => list.find((item) => item.id === id)).filter((item): item is T => item !== undefined);
  return [...listed, ...list.filter((item) => !order.includes(item.id))];
}
