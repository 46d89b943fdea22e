// The mask pipeline's passes as GLSL: moments of luminance and mask, a box filter, the guided
// filter's coefficients, temporal smoothing, the mask's edge, the weighted blur of the room and the
// composite.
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

export const BOX = `${head}
#define RADIUS ${MASK_TUNING.guidedRadius}
uniform sampler2D source;
uniform vec2 stepSize;
void main() {
  vec4 sum = vec4(0.0);
  float count = 0.0;
  for (int i = -RADIUS; i <= RADIUS; i++) {
    vec2 at = uv + stepSize * float(i);
    if (at.x < 0.0 || at.y < 0.0 || at.x > 1.0 || at.y > 1.0) continue;
    sum += texture(source, at);
    count += 1.0;
  }
  colour = sum / max(count, 1.0);
}`;

export const COEFFICIENTS = `${head}
uniform sampler2D moments;
uniform float epsilon;
void main() {
  vec4 m = texture(moments, uv);
  float variance = m.z - m.x * m.x;
  float covariance = m.w - m.x * m.y;
  float a = covariance / max(epsilon, variance + epsilon);
  float b = m.y - a * m.x;
  colour = packValue(vec4(a, b, 0.0, 0.0));
}`;

export const TEMPORAL = `${head}
uniform sampler2D coefficients;
uniform sampler2D frame;
uniform sampler2D previous;
uniform bool hasHistory;
uniform float motionGain;
uniform float minWeight;
void main() {
  vec4 ab = unpackValue(texture(coefficients, uv));
  float y = dot(texture(frame, uv).rgb, LUMA);
  float alpha = clamp(ab.x * y + ab.y, 0.0, 1.0);
  if (hasHistory) {
    vec4 before = texture(previous, uv);
    float weight = clamp(abs(y - before.y) * motionGain, minWeight, 1.0);
    alpha = before.x + (alpha - before.x) * weight;
  }
  colour = vec4(alpha, y, 0.0, 1.0);
}`;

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

export const GAUSS = `${head}
uniform sampler2D source;
uniform vec2 stepSize;
uniform float sigma;
void main() {
  vec4 sum = vec4(0.0);
  float total = 0.0;
  // Taps −18…18 read in pairs: one filtered read between two texels weighs both.
  float centre = 1.0;
  sum += texture(source, uv);
  total += centre;
  for (int i = 1; i <= 17; i += 2) {
    float g0 = exp(-float(i * i) / (2.0 * sigma * sigma));
    float g1 = exp(-float((i + 1) * (i + 1)) / (2.0 * sigma * sigma));
    float g = g0 + g1;
    float offset = float(i) + g1 / g;
    sum += (texture(source, clamp(uv + stepSize * offset, 0.0, 1.0)) + texture(source, clamp(uv - stepSize * offset, 0.0, 1.0))) * g;
    total += 2.0 * g;
  }
  colour = sum / total;
}`;

export const COMPOSITE = `${head}
uniform sampler2D frame;
uniform sampler2D alphaEdge;
uniform sampler2D blurred;
uniform sampler2D picture;
uniform bool usePicture;
uniform vec2 frameSize;
uniform vec2 pictureSize;
uniform float wrapWeight;
vec3 background(vec2 at) {
  if (!usePicture) {
    vec4 b = texture(blurred, at);
    return b.a > 0.0001 ? b.rgb / b.a : texture(frame, at).rgb;
  }
  float scale = max(frameSize.x / pictureSize.x, frameSize.y / pictureSize.y);
  vec2 shown = pictureSize * scale;
  return texture(picture, (at * frameSize - (frameSize - shown) * 0.5) / shown).rgb;
}
void main() {
  vec2 at = vec2(uv.x, 1.0 - uv.y);
  vec3 front = texture(frame, at).rgb;
  vec3 back = background(at);
  vec2 mask = texture(alphaEdge, at).xy;
  float alpha = mask.x;
  float edge = mask.y;
  front = mix(front, back, edge * wrapWeight);
  colour = vec4(mix(back, front, alpha), 1.0);
}`;
