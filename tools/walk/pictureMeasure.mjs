// Readings of a received picture (RGBA bytes) over boxes given in the walk camera's own pixels
// (scaled to the picture's size): its fine detail, its mean colour, and how far it is from another.
import { HEIGHT, WIDTH } from './cameraPicture.mjs';

const luma = (data, i) => 0.299 * data[i] + 0.587 * data[i + 1] + 0.114 * data[i + 2];

function* pixels({ width, height }, boxes) {
  const sx = width / WIDTH;
  const sy = height / HEIGHT;
  for (const [left, top, right, bottom] of boxes)
    for (let y = Math.round(top * sy); y < Math.round(bottom * sy); y += 1)
      for (let x = Math.round(left * sx); x < Math.round(right * sx); x += 1) yield [x, y];
}

/** The mean squared luma step between neighbours, right and down, inside the boxes. */
export function detail(picture, boxes) {
  const { data, width, height } = picture;
  let sum = 0;
  let count = 0;
  for (const [x, y] of pixels(picture, boxes)) {
    if (x + 1 >= width || y + 1 >= height) continue;
    const here = luma(data, (y * width + x) * 4);
    sum += (here - luma(data, (y * width + x + 1) * 4)) ** 2 + (here - luma(data, ((y + 1) * width + x) * 4)) ** 2;
    count += 2;
  }
  return count ? sum / count : 0;
}

/** The mean [r, g, b] inside the boxes. */
export function meanColour(picture, boxes) {
  const { data, width } = picture;
  const sum = [0, 0, 0];
  let count = 0;
  for (const [x, y] of pixels(picture, boxes)) {
    for (let c = 0; c < 3; c += 1) sum[c] += data[(y * width + x) * 4 + c];
    count += 1;
  }
  return sum.map((value) => Math.round(value / Math.max(1, count)));
}

/** The mean absolute luma difference of two pictures of one size inside the boxes. */
export function lumaDistance(a, b, boxes) {
  let sum = 0;
  let count = 0;
  for (const [x, y] of pixels(a, boxes)) {
    const at = (y * a.width + x) * 4;
    sum += Math.abs(luma(a.data, at) - luma(b.data, at));
    count += 1;
  }
  return count ? sum / count : Infinity;
}
