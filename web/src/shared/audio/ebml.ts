// Writing EBML elements: sizes in their shortest form, numbers in the fewest bytes unless a width
// is given.
import { concat } from '../concatBytes';

export function sizeBytes(size: number): number[] {
  if (size >= 2 ** 56 - 1) throw new Error('EBML: элемент больше 2^56');
  let length = 1;
  while (size >= 2 ** (7 * length) - 1) length += 1;
  const out = new Array<number>(length);
  let value = size;
  for (let i = length - 1; i >= 0; i -= 1) {
    out[i] = value % 256;
    value = Math.floor(value / 256);
  }
  out[0] |= 0x80 >> (length - 1);
  return out;
}
export function idBytes(id: number): number[] {
  const out: number[] = [];
  for (let value = id; value > 0; value = Math.floor(value / 256)) out.unshift(value % 256);
  return out;
}
export const element = (id: number, ...children: Uint8Array[]) => {
  const body = concat(children.length ? children : [new Uint8Array(0)]);
  return concat([Uint8Array.from([...idBytes(id), ...sizeBytes(body.length)]), body]);
};
export function uintBytes(value: number, width?: number): Uint8Array {
  const out: number[] = [];
  for (let v = value; v > 0 || out.length === 0; v = Math.floor(v / 256)) out.unshift(v % 256);
  while (width !== undefined && out.length < width) out.unshift(0);
  return Uint8Array.from(out);
}
export const uint = (id: number, value: number, width?: number) => element(id, uintBytes(value, width));
export const text = (id: number, value: string) => element(id, Uint8Array.from([...value].map((c) => c.charCodeAt(0))));
export const float = (id: number, value: number) => {
  const bytes = new Uint8Array(8);
  new DataView(bytes.buffer).setFloat64(0, value);
  return element(id, bytes);
};

