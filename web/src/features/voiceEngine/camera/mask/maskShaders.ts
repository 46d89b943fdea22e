// The mask pipeline's passes as GLSL: moments of luminance and mask, a box filter whose vertical
// passes end in the guided filter's coefficients and in the temporally smoothed alpha, the mask's
// edge, the weighted blur of the room and the composite.
// Textures keep the frame's first row at v = 0; only the composite flips to the canvas.
import { MASK_TUNING } from './maskSettings';

export const VERTEX = `#version 300 es
in vec2 position;
out vec2 uv;
void main() { uv = position * 0.5 + 0.5; gl_Position = vec4(position, 0.0, 1.0); }`;

const head = `#version 300 es
precision highp float;
in vec2 uv;
out vec4 colour;
const vec3 LUMA = vec3(0.2126, 0.7152, 0.0722);
uniform bool packed;
vec4 unpackValue(vec4 v) { return packed ? (v * 255.0 - 128.0) / 16.0 : v; }
vec4 packValue(vec4 v) { return packed ? (v * 16.0 + 128.0) / 255.0 : v; }
`;

export const MOMENTS = `${head}
uniform sampler2D frame;
uniform sampler2D mask;
uniform vec4 rect;
void main() {
  float y = dot(texture(frame, uv).rgb, LUMA);
  float a = texture(mask, rect.xy + uv * rect.zw).r;
  colour = vec4(y, a, y * y, y * a);
}`;

// Equal weights let one filtered read halfway between two texels stand for both: 5 reads instead
// of 9. A read's texels outside the image drop out of it and of the count.
const box = (finish: string) => `${head}
#define RADIUS ${MASK_TUNING.guidedRadius}
uniform sampler2D source;
uniform vec2 stepSize;
float inside(vec2 at) { return float(all(greaterThanEqual(at, vec2(0.0))) && all(lessThanEqual(at, vec2(1.0)))); }
${finish}
void main() {
  vec4 sum = texture(source, uv);
  float count = 1.0;
  for (int i = 1; i <= RADIUS; i += 2) {
    for (int side = -1; side <= 1; side += 2) {
      vec2 towards = stepSize * float(side);
      float near = inside(uv + towards * float(i));
      float far = i < RADIUS ? inside(uv + towards * float(i + 1)) : 0.0;
      float weight = near + far;
      float offset = float(i) + (weight > 0.0 ? far / weight : 0.0);
      sum += texture(source, uv + towards * offset) * weight;
      count += weight;
    }
  }
  colour = finish(sum / count);
}`;

export const BOX = box('vec4 finish(vec4 mean) { return mean; }');

// The vertical box of the moments ends in the guided filter's coefficients.
export const BOX_COEFFICIENTS = box(`uniform float epsilon;
vec4 finish(vec4 m) {
  float variance = m.z - m.x * m.x;
  float covariance = m.w - m.x * m.y;
  float a = covariance / max(epsilon, variance + epsilon);
  float b = m.y - a * m.x;
  return packValue(vec4(a, b, 0.0, 0.0));
}`);

// The vertical box of the coefficients ends in this frame's alpha, smoothed over time.
export const BOX_TEMPORAL = box(`uniform sampler2D frame;
uniform sampler2D previous;
uniform bool hasHistory;
uniform float motionGain;
uniform float minWeight;
vec4 finish(vec4 packedAB) {
  vec4 ab = unpackValue(packedAB);
  float y = dot(texture(frame, uv).rgb, LUMA);
  float alpha = clamp(ab.x * y + ab.y, 0.0, 1.0);
  if (hasHistory) {
    vec4 before = texture(previous, uv);
    float weight = clamp(abs(y - before.y) * motionGain, minWeight, 1.0);
    alpha = before.x + (alpha - before.x) * weight;
  }
  return vec4(alpha, y, 0.0, 1.0);
}`);

export const EDGE = `${head}
uniform sampler2D alphaMap;
uniform vec2 reach;
void main() {
  float alpha = texture(alphaMap, uv).x;
  float nearest = min(min(texture(alphaMap, uv + vec2(reach.x, 0.0)).x, texture(alphaMap, uv - vec2(reach.x, 0.0)).x),
                      min(texture(alphaMap, uv + vec2(0.0, reach.y)).x, texture(alphaMap, uv - vec2(0.0, reach.y)).x));
  colour = vec4(alpha, clamp(alpha - nearest, 0.0, 1.0), 0.0, 1.0);
}`;

export const WEIGHTED = `${head}
uniform sampler2D frame;
uniform sampler2D alphaMap;
void main() {
  float weight = 1.0 - texture(alphaMap, uv).x;
  colour = vec4(texture(frame, uv).rgb * weight, weight);
}`;

// Taps −18…18 read in pairs: one filtered read between two texels weighs both. The reads' offsets
// and weights depend only on sigma, so the pipeline works them out once (gaussTaps).
export const GAUSS_PAIRS = 9;
export const GAUSS = `${head}
uniform sampler2D source;
uniform vec2 stepSize;
uniform float offsets[${GAUSS_PAIRS}];
uniform float weights[${GAUSS_PAIRS}];
uniform float total;
void main() {
  vec4 sum = texture(source, uv);
  for (int i = 0; i < ${GAUSS_PAIRS}; i++) {
    vec2 at = stepSize * offsets[i];
    sum += (texture(source, clamp(uv + at, 0.0, 1.0)) + texture(source, clamp(uv - at, 0.0, 1.0))) * weights[i];
  }
  colour = sum / total;
}`;

/** The paired reads of the Gaussian for a sigma: their offsets in texels, weights and the weights' sum. */
export function gaussTaps(sigma: number): { offsets: Float32Array; weights: Float32Array; total: number } {
  const offsets = new Float32Array(GAUSS_PAIRS);
  const weights = new Float32Array(GAUSS_PAIRS);
  let total = 1;
  for (let pair = 0; pair < GAUSS_PAIRS; pair += 1) {
    const i = 2 * pair + 1;
    const g0 = Math.exp(-(i * i) / (2 * sigma * sigma));
    const g1 = Math.exp(-((i + 1) * (i + 1)) / (2 * sigma * sigma));
    offsets[pair] = i + g1 / (g0 + g1);
    weights[pair] = g0 + g1;
    total += 2 * (g0 + g1);
  }
  return { offsets, weights, total };
}

export const COMPOSITE = `${head}
uniform sampler2D frame;
uniform sampler2D alphaEdge;
uniform sampler2D blurred;
uniform sampler2D picture;
uniform bool usePicture;
uniform vec2 frameSize;
uniform vec2 pictureSize;
uniform float wrapWeight;
vec3 background(vec2 at, vec3 front) {
  if (!usePicture) {
    vec4 b = texture(blurred, at);
    return b.a > 0.0001 ? b.rgb / b.a : front;
  }
  float scale = max(frameSize.x / pictureSize.x, frameSize.y / pictureSize.y);
  vec2 shown = pictureSize * scale;
  return texture(picture, (at * frameSize - (frameSize - shown) * 0.5) / shown).rgb;
}
void main() {
  vec2 at = vec2(uv.x, 1.0 - uv.y);
  vec3 front = texture(frame, at).rgb;
  vec3 back = background(at, front);
  vec2 mask = texture(alphaEdge, at).xy;
  float alpha = mask.x;
  float edge = mask.y;
  front = mix(front, back, edge * wrapWeight);
  colour = vec4(mix(back, front, alpha), 1.0);
}`;
