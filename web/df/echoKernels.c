// The echo filter of kalmanEchoFilter.ts, the restorer's band analysis of bandAnalysis.ts, the
// lag search's correlations of lagFinder.ts and the real transform of realFft.ts in Float32 with
// 128-bit SIMD: one filter with its analysis, or one transform or lag search, per instance. The
// TypeScript stays the reference; this file follows it step for step.

#include <wasm_simd128.h>

// 480 new samples per block make a 960-sample transform window (previous and current block) and
// 481 bins from 0 to the Nyquist frequency.
#define BLOCK 480
#define N (2 * BLOCK)
#define BINS (BLOCK + 1)
// Bins rounded up to whole vectors; the three extra bins stay zero in every spectrum.
#define PADDED 484
// 484 / 4 = 121 vectors cover a spectrum, so the per-bin loops need no scalar tail.
#define VECS (PADDED / 4)

// A compiler vector type, so + - * / on it work lane by lane without intrinsics.
typedef float f4 __attribute__((vector_size(16), aligned(16)));

// Memory past the program's own, taken by echo_init or fft_init and never given back.
extern unsigned char __heap_base;
// 0 means that nothing has been taken yet; the first call of take moves it to the heap base
// rounded up to 16.
static unsigned long heapTop = 0;

// A bump allocator: returns zeroed floats on a 16-byte boundary, or 0 when the memory cannot grow,
// in which case heapTop stays where it was. Growing detaches the ArrayBuffer the page holds, so
// the page has to make its typed views after the init calls, not before.
static float *take(unsigned long floats) {
  if (heapTop == 0) heapTop = ((unsigned long)&__heap_base + 15) & ~15ul;
  unsigned long at = heapTop;
  unsigned long end = at + floats * sizeof(float);
  unsigned long have = __builtin_wasm_memory_size(0) * 65536ul;
  // The shortfall is rounded up to whole 64 KiB pages: one byte too few asks for one page, 65537
  // bytes for two.
  if (end > have && __builtin_wasm_memory_grow(0, (end - have + 65535) / 65536) == (unsigned long)-1) return 0;
  heapTop = (end + 15) & ~15ul;
  float *p = (float *)at;
  for (unsigned long i = 0; i < floats; i += 1) p[i] = 0;
  return p;
}

// Sine and cosine of the twiddles in double, by range reduction and the Taylor series.
static double sine(double x) {
  // The twiddle angles stay below 2 pi, or 2.5 pi once cosine has shifted them, so at most one
  // turn is taken off before the series runs on -pi..pi, where it converges quickly.
  const double pi = 3.14159265358979323846;
  while (x > pi) x -= 2 * pi;
  while (x < -pi) x += 2 * pi;
  // Each term follows from the one before: the step for k = 1 multiplies x by -x^2 / (2 * 3),
  // giving -x^3 / 6. The last term, x^31 / 31!, is about 3e-19 at x = pi, below what a double near
  // 1 can resolve.
  double term = x, sum = x;
  for (int k = 1; k < 16; k += 1) {
    term *= -x * x / ((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}
// cos(x) = sin(x + pi / 2), so both tables share one series and one range reduction.
static double cosine(double x) { return sine(x + 1.57079632679489661923); }

// A real transform of even length n through a complex one of n/2 (radix 4, 2, 3, 5, self-sorting).
#define MAX_STAGES 32
// The factors, tables and work buffers of one transform length. zr/zi hold the half-length complex
// sequence on entry to and exit from complexFft, and tr/ti are its scratch. Because these buffers
// belong to the plan, two transforms on the same plan cannot overlap; the tables stay constant
// after makePlan.
typedef struct {
  int n, half, stages;
  int radix[MAX_STAGES];
  float *stageCos[MAX_STAGES];
  float *stageSin[MAX_STAGES];
  float *postCos, *postSin;
  float *zr, *zi, *tr, *ti;
} Plan;

/** 0 when the plan is ready; 2 for a length it cannot take, 3 when memory ran out. */
static int makePlan(Plan *plan, int n) {
  // The upper limit keeps n / 2 at 2^23 or less, which has at most 23 prime factors, so the stages
  // fit in MAX_STAGES.
  if (n < 4 || n % 2 != 0 || n > (1 << 24)) return 2;
  // Fours are taken out before twos, which leaves at most one radix-2 stage. For n = 960 the half
  // length 480 splits into 4, 4, 2, 3, 5, with spans 1, 4, 16, 32, 96: after the first stage the
  // span is a multiple of 4, and the vector butterfly can run.
  const int order[4] = {4, 2, 3, 5};
  int rest = n / 2, stages = 0;
  for (int i = 0; i < 4; i += 1) {
    while (rest % order[i] == 0) {
      plan->radix[stages++] = order[i];
      rest /= order[i];
    }
  }
  // A factor other than 2, 3 and 5 is left over, as for n = 14, whose half is 7. Nothing has been
  // allocated yet, and plan->n is still untouched.
  if (rest != 1) return 2;
  plan->n = n;
  plan->half = n / 2;
  plan->stages = stages;
  const double tau = 6.28318530717958647692;
  // The length of the sub-transforms already finished before stage s; it grows by the radix of
  // each stage and ends at n / 2.
  int span = 1;
  for (int s = 0; s < stages; s += 1) {
    int radix = plan->radix[s];
    // Laid out [r - 1][inner] so that four neighbouring positions load as one vector.
    float *c = take((unsigned long)(radix - 1) * span + 4);
    float *sn = take((unsigned long)(radix - 1) * span + 4);
    if (!c || !sn) return 3;
    for (int r = 1; r < radix; r += 1) {
      for (int inner = 0; inner < span; inner += 1) {
        // The twiddle for input r at position inner turns by r * inner / (span * radix) of a
        // circle. With span 4, radix 4, inner 1 and r 2 that is 2/16 of a turn, or pi / 4.
        double angle = tau * inner * r / (span * radix);
        c[(r - 1) * span + inner] = (float)cosine(angle);
        // The sine is stored negated, which is the forward direction; complexFft multiplies it by
        // its sign argument, so the inverse uses the same table.
        sn[(r - 1) * span + inner] = (float)-sine(angle);
      }
    }
    plan->stageCos[s] = c;
    plan->stageSin[s] = sn;
    span *= radix;
  }
  // The cosine and sine tables below run to index half inclusive, one entry more than the complex
  // length, which the extra four floats provide for.
  float **arrays[] = {&plan->postCos, &plan->postSin, &plan->zr, &plan->zi, &plan->tr, &plan->ti};
  for (int i = 0; i < 6; i += 1) {
    *arrays[i] = take((unsigned long)plan->half + 4);
    if (!*arrays[i]) return 3;
  }
  for (int k = 0; k <= plan->half; k += 1) {
    // Factors exp(-2 pi i k / n) that join the spectra of the even and the odd samples in forward,
    // and with the sine negated split them again in inverse.
    plan->postCos[k] = (float)cosine(tau * k / n);
    plan->postSin[k] = (float)-sine(tau * k / n);
  }
  return 0;
}

// The fixed angles of the odd butterflies: sin 60 degrees for radix 3, and the cosines and sines
// of 72 and 144 degrees for radix 5.
static const float SIN_3 = 0.86602540378443864676f;
static const float COS_5 = 0.30901699437494742410f;
static const float COS_25 = -0.80901699437494742410f;
static const float SIN_5 = 0.95105651629515357212f;
static const float SIN_25 = 0.58778525229247312917f;

// The wasm load and store intrinsics accept any address, which the transforms rely on: forward
// starts at zr + 1 and reads its mirror from an address that need not be a multiple of 16.
static inline f4 ld(const float *p) { return (f4)wasm_v128_load(p); }
static inline void st(float *p, f4 v) { wasm_v128_store(p, (v128_t)v); }
static inline f4 all(float v) { return (f4){v, v, v, v}; }

// One butterfly of every radix on four neighbouring positions at once (span a multiple of 4),
// or on one position (the first stage, span 1) through the same code with lanes of one.
#define BUTTERFLY(T, LD, ST, SPLAT)                                                                \
  for (int g = 0; g < groups; g += 1) {                                                           \
    for (int inner = 0; inner < span; inner += WIDTH) {                                           \
      int j = g * span + inner;                                                                   \
      int out = g * span * radix + inner;                                                         \
      T vr[5], vi[5];                                                                             \
      vr[0] = LD(ar + j);                                                                         \
      vi[0] = LD(ai + j);                                                                         \
      for (int r = 1; r < radix; r += 1) {                                                        \
        T c = LD(tc + (r - 1) * span + inner);                                                    \
        T sn = LD(ts + (r - 1) * span + inner) * SPLAT(sign);                                     \
        T xr = LD(ar + j + r * stride);                                                           \
        T xi = LD(ai + j + r * stride);                                                           \
        vr[r] = xr * c - xi * sn;                                                                 \
        vi[r] = xr * sn + xi * c;                                                                 \
      }                                                                                           \
      if (radix == 2) {                                                                           \
        ST(br + out, vr[0] + vr[1]);                                                              \
        ST(bi + out, vi[0] + vi[1]);                                                              \
        ST(br + out + span, vr[0] - vr[1]);                                                       \
        ST(bi + out + span, vi[0] - vi[1]);                                                       \
      } else if (radix == 4) {                                                                    \
        T s0r = vr[0] + vr[2], s0i = vi[0] + vi[2];                                               \
        T d0r = vr[0] - vr[2], d0i = vi[0] - vi[2];                                               \
        T s1r = vr[1] + vr[3], s1i = vi[1] + vi[3];                                               \
        T d1r = SPLAT(sign) * (vi[1] - vi[3]);                                                    \
        T d1i = SPLAT(-sign) * (vr[1] - vr[3]);                                                   \
        ST(br + out, s0r + s1r);                                                                  \
        ST(bi + out, s0i + s1i);                                                                  \
        ST(br + out + span, d0r + d1r);                                                           \
        ST(bi + out + span, d0i + d1i);                                                           \
        ST(br + out + 2 * span, s0r - s1r);                                                       \
        ST(bi + out + 2 * span, s0i - s1i);                                                       \
        ST(br + out + 3 * span, d0r - d1r);                                                       \
        ST(bi + out + 3 * span, d0i - d1i);                                                       \
      } else if (radix == 3) {                                                                    \
        T sr = vr[1] + vr[2], si = vi[1] + vi[2];                                                 \
        T mr = vr[0] - SPLAT(0.5f) * sr, mi = vi[0] - SPLAT(0.5f) * si;                           \
        T ur = SPLAT(SIN_3 * sign) * (vr[1] - vr[2]);                                             \
        T ui = SPLAT(SIN_3 * sign) * (vi[1] - vi[2]);                                             \
        ST(br + out, vr[0] + sr);                                                                 \
        ST(bi + out, vi[0] + si);                                                                 \
        ST(br + out + span, mr + ui);                                                             \
        ST(bi + out + span, mi - ur);                                                             \
        ST(br + out + 2 * span, mr - ui);                                                         \
        ST(bi + out + 2 * span, mi + ur);                                                         \
      } else {                                                                                    \
        T a1r = vr[1] + vr[4], a1i = vi[1] + vi[4];                                               \
        T a2r = vr[2] + vr[3], a2i = vi[2] + vi[3];                                               \
        T b1r = vr[1] - vr[4], b1i = vi[1] - vi[4];                                               \
        T b2r = vr[2] - vr[3], b2i = vi[2] - vi[3];                                               \
        T t1r = vr[0] + SPLAT(COS_5) * a1r + SPLAT(COS_25) * a2r;                                 \
        T t1i = vi[0] + SPLAT(COS_5) * a1i + SPLAT(COS_25) * a2i;                                 \
        T t2r = vr[0] + SPLAT(COS_25) * a1r + SPLAT(COS_5) * a2r;                                 \
        T t2i = vi[0] + SPLAT(COS_25) * a1i + SPLAT(COS_5) * a2i;                                 \
        T u1r = SPLAT(sign) * (SPLAT(SIN_5) * b1r + SPLAT(SIN_25) * b2r);                         \
        T u1i = SPLAT(sign) * (SPLAT(SIN_5) * b1i + SPLAT(SIN_25) * b2i);                         \
        T u2r = SPLAT(sign) * (SPLAT(SIN_25) * b1r - SPLAT(SIN_5) * b2r);                         \
        T u2i = SPLAT(sign) * (SPLAT(SIN_25) * b1i - SPLAT(SIN_5) * b2i);                         \
        ST(br + out, vr[0] + a1r + a2r);                                                          \
        ST(bi + out, vi[0] + a1i + a2i);                                                          \
        ST(br + out + span, t1r + u1i);                                                           \
        ST(bi + out + span, t1i - u1r);                                                           \
        ST(br + out + 4 * span, t1r - u1i);                                                       \
        ST(bi + out + 4 * span, t1i + u1r);                                                       \
        ST(br + out + 2 * span, t2r + u2i);                                                       \
        ST(bi + out + 2 * span, t2i - u2r);                                                       \
        ST(br + out + 3 * span, t2r - u2i);                                                       \
        ST(bi + out + 3 * span, t2i + u2r);                                                       \
      }                                                                                           \
    }                                                                                             \
  }

static inline float ld1(const float *p) { return *p; }
static inline void st1(float *p, float v) { *p = v; }
static inline float all1(float v) { return v; }

// Four radix-4 butterflies of the first stage (span 1, no twiddles) at once: lanes are four
// neighbouring groups, whose outputs lie four apart, so the results are transposed before storing.
static inline void transposedStore(float *out, f4 a, f4 b, f4 c, f4 d) {
  // A 4 x 4 transpose in two steps. t0 becomes a0 b0 a1 b1 and t2 becomes c0 d0 c1 d1, so the
  // first store writes a0 b0 c0 d0, the four outputs of group 0 side by side.
  f4 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5), t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
  f4 t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5), t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
  st(out, __builtin_shufflevector(t0, t2, 0, 1, 4, 5));
  st(out + 4, __builtin_shufflevector(t0, t2, 2, 3, 6, 7));
  st(out + 8, __builtin_shufflevector(t1, t3, 0, 1, 4, 5));
  st(out + 12, __builtin_shufflevector(t1, t3, 2, 3, 6, 7));
}

// Needs a stride that is a multiple of 4, which complexFft checks before calling. The twiddles are
// left out because at span 1 the position is 0 and each factor equals 1.
static void firstRadix4(const float *ar, const float *ai, float *br, float *bi, int stride, float sign) {
  f4 vs = all(sign);
  for (int g = 0; g < stride; g += 4) {
    f4 x0r = ld(ar + g), x1r = ld(ar + g + stride), x2r = ld(ar + g + 2 * stride), x3r = ld(ar + g + 3 * stride);
    f4 x0i = ld(ai + g), x1i = ld(ai + g + stride), x2i = ld(ai + g + 2 * stride), x3i = ld(ai + g + 3 * stride);
    f4 s0r = x0r + x2r, s0i = x0i + x2i, d0r = x0r - x2r, d0i = x0i - x2i;
    f4 s1r = x1r + x3r, s1i = x1i + x3i;
    // The difference of inputs 1 and 3 times -i for sign 1 and times +i for sign -1, done by
    // swapping the real and imaginary parts and negating one.
    f4 d1r = vs * (x1i - x3i), d1i = -vs * (x1r - x3r);
    // Group g owns outputs 4g to 4g + 3, so four groups fill 16 consecutive floats from 4 * g.
    transposedStore(br + 4 * g, s0r + s1r, d0r + d1r, s0r - s1r, d0r - d1r);
    transposedStore(bi + 4 * g, s0i + s1i, d0i + d1i, s0i - s1i, d0i - d1i);
  }
}

// Stockham autosort over zr/zi, the result back in zr/zi.
static void complexFft(const Plan *plan, float sign) {
  // Each stage reads a and writes b, and the two pairs change places afterwards. No stage works in
  // place: the outputs go to other positions than the inputs came from, which is what makes a
  // bit-reversal pass unnecessary.
  float *ar = plan->zr, *ai = plan->zi, *br = plan->tr, *bi = plan->ti;
  int span = 1;
  for (int s = 0; s < plan->stages; s += 1) {
    int radix = plan->radix[s];
    int stride = plan->half / radix;
    // Sub-transforms still to be merged, per input of the butterfly. In the second stage of length
    // 480, stride is 120 and span is 4, so there are 30 groups.
    int groups = stride / span;
    const float *tc = plan->stageCos[s];
    const float *ts = plan->stageSin[s];
    if (span == 1 && radix == 4 && stride % 4 == 0) {
      firstRadix4(ar, ai, br, bi, stride, sign);
    } else if (span % 4 == 0) {
      // BUTTERFLY reads WIDTH as its step over inner; it is declared per branch so that the step
      // matches the vector or scalar type given to the macro.
      enum { WIDTH = 4 };
      BUTTERFLY(f4, ld, st, all)
    } else {
      enum { WIDTH = 1 };
      BUTTERFLY(float, ld1, st1, all1)
    }
    float *swap = ar;
    ar = br;
    br = swap;
    swap = ai;
    ai = bi;
    bi = swap;
    span *= radix;
  }
  // After an odd number of stages the result lies in tr/ti and has to be copied back, because
  // callers read zr/zi. The five stages of length 480 take this path.
  if (ar != plan->zr) {
    for (int k = 0; k < plan->half; k += 1) {
      plan->zr[k] = ar[k];
      plan->zi[k] = ai[k];
    }
  }
}

static inline f4 reversed(f4 v) { return __builtin_shufflevector(v, v, 3, 2, 1, 0); }

// One bin of the real transform from the complex one; bins 0 and n/2 both pair Z[0] with itself.
static inline void postBin(const Plan *plan, int k, float *re, float *im) {
  // With Z the transform of even samples + i * odd samples, the even part is (Z[k] + conj Z[h -
  // k]) / 2 and the odd part is (Z[k] - conj Z[h - k]) / 2i; the bin is even + w * odd. Z has
  // period h, hence the wrap of index h to 0. For k = 0 this gives re = zr[0] + zi[0], for k = h
  // it gives zr[0] - zi[0], both with a zero imaginary part.
  const int h = plan->half;
  int a = k == h ? 0 : k;
  int b = k == 0 ? 0 : h - k;
  float ar = plan->zr[a], ai = plan->zi[a], br = plan->zr[b], bi = -plan->zi[b];
  float er = (ar + br) * 0.5f, ei = (ai + bi) * 0.5f;
  float or = (ai - bi) * 0.5f, oi = -(ar - br) * 0.5f;
  float wr = plan->postCos[k], wi = plan->postSin[k];
  re[k] = er + wr * or - wi * oi;
  im[k] = ei + wr * oi + wi * or;
}

// Bins 0..n/2 of the unnormalised transform of n samples.
static void forward(const Plan *plan, const float *signal, float *re, float *im) {
  const int h = plan->half;
  float *zr = plan->zr, *zi = plan->zi;
  int k = 0;
  // Even samples become the real parts and odd samples the imaginary parts, so n real values fit a
  // complex transform of n / 2. The signal itself is only read.
  for (; k + 4 <= h; k += 4) {
    f4 a = ld(signal + 2 * k), b = ld(signal + 2 * k + 4);
    st(zr + k, __builtin_shufflevector(a, b, 0, 2, 4, 6));
    st(zi + k, __builtin_shufflevector(a, b, 1, 3, 5, 7));
  }
  for (; k < h; k += 1) {
    zr[k] = signal[2 * k];
    zi[k] = signal[2 * k + 1];
  }
  complexFft(plan, 1);
  // Four bins at once from bin 1, each paired with its mirror h - k read backwards.
  f4 half = all(0.5f);
  // The bound keeps the mirror h - k - 3 .. h - k at 1 or above, so the vectors touch neither bin
  // 0 nor index h of zr. With h = 480 the first pass pairs bins 1..4 with 479..476, the last
  // starts at 473, and bins 477..480 are left to postBin.
  for (k = 1; k + 4 <= h; k += 4) {
    f4 ar = ld(zr + k), ai = ld(zi + k);
    f4 br = reversed(ld(zr + h - k - 3)), bi = -reversed(ld(zi + h - k - 3));
    f4 er = (ar + br) * half, ei = (ai + bi) * half;
    f4 or = (ai - bi) * half, oi = -(ar - br) * half;
    f4 wr = ld(plan->postCos + k), wi = ld(plan->postSin + k);
    st(re + k, er + wr * or - wi * oi);
    st(im + k, ei + wr * oi + wi * or);
  }
  // Bin 0 pairs with itself and so falls outside the vector loop. Nothing is written past bin h,
  // which is what leaves the three padding bins of a 960 spectrum at zero.
  postBin(plan, 0, re, im);
  for (; k <= h; k += 1) postBin(plan, k, re, im);
}

// The exact inverse of forward.
static void inverse(const Plan *plan, const float *re, const float *im, float *signal) {
  // Undoes the two halves of forward in reverse order: first it rebuilds Z = even + i * odd from
  // the bins, then runs the complex transform with the opposite sign. The spectrum is only read,
  // so a caller still has it afterwards.
  const int h = plan->half;
  float *zr = plan->zr, *zi = plan->zi;
  f4 half = all(0.5f), vs = all(1.0f / h);
  int k = 0;
  // Unlike forward, this can start at bin 0, because re and im do have an entry h for it to pair
  // with.
  for (; k + 4 <= h; k += 4) {
    f4 ar = ld(re + k), ai = ld(im + k);
    f4 br = reversed(ld(re + h - k - 3)), bi = -reversed(ld(im + h - k - 3));
    f4 er = (ar + br) * half, ei = (ai + bi) * half;
    f4 dr = (ar - br) * half, di = (ai - bi) * half;
    // The conjugate of the factor applied in forward, which turns w * odd back into odd.
    f4 wr = ld(plan->postCos + k), wi = -ld(plan->postSin + k);
    f4 or = dr * wr - di * wi, oi = dr * wi + di * wr;
    st(zr + k, er - oi);
    st(zi + k, ei + or);
  }
  for (; k < h; k += 1) {
    float ar = re[k], ai = im[k], br = re[h - k], bi = -im[h - k];
    float er = (ar + br) * 0.5f, ei = (ai + bi) * 0.5f;
    float dr = (ar - br) * 0.5f, di = (ai - bi) * 0.5f;
    float wr = plan->postCos[k], wi = -plan->postSin[k];
    float or = dr * wr - di * wi, oi = dr * wi + di * wr;
    zr[k] = er - oi;
    zi[k] = ei + or;
  }
  complexFft(plan, -1);
  // A forward and a backward complex transform multiply the data by h together, so dividing by h
  // (480 for n = 960) makes the round trip give the signal back. The vector loop uses the same
  // factor in vs.
  const float scale = 1.0f / h;
  for (k = 0; k + 4 <= h; k += 4) {
    f4 a = ld(zr + k) * vs, b = ld(zi + k) * vs;
    // Interleaves real and imaginary parts again: a0 b0 a1 b1, then a2 b2 a3 b3, which are samples
    // 2k to 2k + 7.
    st(signal + 2 * k, __builtin_shufflevector(a, b, 0, 4, 1, 5));
    st(signal + 2 * k + 4, __builtin_shufflevector(a, b, 2, 6, 3, 7));
  }
  for (; k < h; k += 1) {
    signal[2 * k] = zr[k] * scale;
    signal[2 * k + 1] = zi[k] * scale;
  }
}

// A transform on its own, for the restorer's synthesis and the lag search: one per instance.
static Plan lone;
// Shared by the fft_ exports and the lag search: lag_correlate overwrites all three, so a result
// has to be read before the next call that uses them.
static float *loneSignal, *loneRe, *loneIm;

/** 0 when ready: `fft_signal`, `fft_re` and `fft_im` then hold n, n/2 + 1 and n/2 + 1 floats. */
__attribute__((export_name("fft_init"))) int fft_init(int n) {
  // A plan is built once per instance, as take has no way to free one. A refused length leaves n
  // at 0, so another length can still be tried.
  if (lone.n != 0) return 1;
  int status = makePlan(&lone, n);
  if (status != 0) return status;
  loneSignal = take((unsigned long)n);
  loneRe = take((unsigned long)n / 2 + 1);
  loneIm = take((unsigned long)n / 2 + 1);
  return loneSignal && loneRe && loneIm ? 0 : 3;
}
__attribute__((export_name("fft_forward"))) void fft_forward(void) { forward(&lone, loneSignal, loneRe, loneIm); }
__attribute__((export_name("fft_inverse"))) void fft_inverse(void) { inverse(&lone, loneRe, loneIm, loneSignal); }
__attribute__((export_name("fft_signal"))) float *fft_signal(void) { return loneSignal; }
__attribute__((export_name("fft_re"))) float *fft_re(void) { return loneRe; }
__attribute__((export_name("fft_im"))) float *fft_im(void) { return loneIm; }

// The filter's state: per partition one spectrum of every kind, PADDED floats each.
static Plan plan960;
// Number of partitions, each covering one block of the echo path. 0 marks a filter that is not set
// up, which echo_init and rest_init test.
static int P = 0;
// The weights' per-block transition factor and its square, the starting uncertainty, and the step
// of the background filter.
static float A, A2, p0, stepSize;
static int idle;
// P spectra each. The far spectra Xr, Xi and their power X2 form a ring and are found through
// slot; the foreground weights W, background weights B and uncertainties Pk are indexed by age
// directly, so they stay put while the ring turns.
static float *Xr, *Xi, *X2, *Wr, *Wi, *Br, *Bi, *Pk;
// Ring slot of the newest far spectrum.
static int head;
// phi follows the foreground error's power per bin at half weight a block; sx follows the far
// power very slowly and serves as a floor for the background step.
static float phi[PADDED] __attribute__((aligned(16)));
static float sx[PADDED] __attribute__((aligned(16)));
static float predictedResidual[PADDED] __attribute__((aligned(16)));
static float errorPower[PADDED] __attribute__((aligned(16)));
static float farPower[PADDED] __attribute__((aligned(16)));
static float prevFar[BLOCK];
static int prevFarSilent;
// Echo estimate, foreground error and background error of the last block, in samples.
static float y[BLOCK], e[BLOCK], eb[BLOCK];
static float near[BLOCK], far[BLOCK];
// Smoothed energies of the foreground and background errors, the two figures shadow compares.
static double ef, ebs;
static int copyRun, silentRun;
static int blocks, copies, idleBlocks;
// Scratch shared by the filter and the band analysis. The next transform helper overwrites it, so
// whatever is needed from it must be copied out first.
static float timeBuf[N] __attribute__((aligned(16)));
static float Yr[PADDED] __attribute__((aligned(16))), Yi[PADDED] __attribute__((aligned(16)));
static float Gr[PADDED] __attribute__((aligned(16))), Gi[PADDED] __attribute__((aligned(16)));
static float Er[PADDED] __attribute__((aligned(16))), Ei[PADDED] __attribute__((aligned(16)));
static float Ebr[PADDED] __attribute__((aligned(16))), Ebi[PADDED] __attribute__((aligned(16)));
static float inv[PADDED] __attribute__((aligned(16)));
static float bstep[PADDED] __attribute__((aligned(16)));

static inline float *at(float *base, int k) { return base + (unsigned long)k * PADDED; }

// Clears lanes below 1e-30 in magnitude, so that decaying weights and averages reach 0 instead of
// lingering among subnormal numbers, where arithmetic can be very slow. A NaN lane fails the
// comparison and becomes 0 as well.
static inline f4 flush4(f4 v) {
  v128_t big = wasm_f32x4_ge(wasm_f32x4_abs((v128_t)v), wasm_f32x4_splat(1e-30f));
  return (f4)wasm_v128_and((v128_t)v, big);
}
static inline float flush1(float v) { return v < 1e-30f && v > -1e-30f ? 0 : v; }

static void fill(float *p, int count, float v) {
  for (int i = 0; i < count; i += 1) p[i] = v;
}

static void zero(float *const *arrays, int count, int length) {
  for (int i = 0; i < count; i += 1) fill(arrays[i], length, 0);
}

// Returns the filter to its state just after echo_init while keeping its configuration and memory.
// The band analysis has its own state, which is left alone here.
__attribute__((export_name("echo_reset"))) void echo_reset(void) {
  float *history[] = {Xr, Xi, X2, Wr, Wi, Br, Bi};
  zero(history, 7, P * PADDED);
  // Only the 481 real bins get the starting uncertainty. The padding lanes keep 0, so their gain
  // is 0 and the weights there can never leave zero.
  for (int k = 0; k < P; k += 1) fill(at(Pk, k), BINS, p0);
  head = 0;
  float *perBin[] = {phi, sx, predictedResidual, errorPower};
  zero(perBin, 4, PADDED);
  float *perSample[] = {prevFar, y, e, eb};
  zero(perSample, 4, BLOCK);
  prevFarSilent = 1;
  // Equal starting values, so that neither test in shadow holds before one error has really pulled
  // away from the other.
  ef = 1e-12;
  ebs = 1e-12;
  copyRun = silentRun = blocks = copies = idleBlocks = 0;
}

/** Sets the filter up once per instance; 0 when it is ready. */
__attribute__((export_name("echo_init"))) int echo_init(int partitions, float transition, float initialUncertainty, float backgroundStep, int idleAllowed) {
  if (P != 0) return 1;
  if (partitions < 1 || partitions > 256) return 2;
  if (makePlan(&plan960, N) != 0) return 3;
  float **arrays[] = {&Xr, &Xi, &X2, &Wr, &Wi, &Br, &Bi, &Pk};
  for (int i = 0; i < 8; i += 1) {
    *arrays[i] = take((unsigned long)partitions * PADDED);
    if (!*arrays[i]) return 3;
  }
  // Set only once the arrays exist, since a non-zero P declares the filter ready; echo_reset below
  // already needs it for its lengths.
  P = partitions;
  A = transition;
  A2 = transition * transition;
  p0 = initialUncertainty;
  stepSize = backgroundStep;
  idle = idleAllowed;
  echo_reset();
  return 0;
}

// Forgets what the far end played but keeps the learnt weights, uncertainties and averages. head
// may stay where it is because the slots are all zero now, and with silentRun at 0 the idle path
// has to be earned again.
__attribute__((export_name("echo_flush_far"))) void echo_flush_far(void) {
  float *history[] = {Xr, Xi, X2};
  zero(history, 3, P * PADDED);
  fill(prevFar, BLOCK, 0);
  prevFarSilent = 1;
  silentRun = 0;
}

// Age 0 is the newest block and P - 1 the oldest; adding P keeps the remainder from going
// negative. With P = 4 and head = 1, age 3 gives (1 - 3 + 4) % 4 = 2.
static int slot(int age) { return (head - age + P) % P; }

// Rotates the history and transforms the previous and current far block into the newest slot.
static int pushFar(void) {
  double energy = 0;
  for (int i = 0; i < BLOCK; i += 1) energy += (double)far[i] * far[i];
  // Silence is a mean square below 1e-12, that is a block sum below 4.8e-10.
  int silent = energy < 1e-12 * BLOCK;
  silentRun = silent ? silentRun + 1 : 0;
  // Moving head forward first makes the oldest slot the newest one, so its spectrum is overwritten
  // and the other blocks age by one without being copied.
  head = (head + 1) % P;
  float *xr = at(Xr, head), *xi = at(Xi, head), *x2 = at(X2, head);
  float *newest[] = {xr, xi, x2};
  // The window spans two blocks, so the transform can be replaced by zeros only when both are
  // silent; the first silent block after sound still carries the previous one.
  if (silent && prevFarSilent) {
    zero(newest, 3, PADDED);
  } else {
    for (int i = 0; i < BLOCK; i += 1) {
      timeBuf[i] = prevFar[i];
      timeBuf[BLOCK + i] = far[i];
    }
    forward(&plan960, timeBuf, xr, xi);
    for (int v = 0; v < VECS; v += 1) {
      f4 r = ld(xr + 4 * v), i = ld(xi + 4 * v);
      st(x2 + 4 * v, r * r + i * i);
    }
  }
  // Must follow the transform, which needs the old block as the first half of its window.
  for (int i = 0; i < BLOCK; i += 1) prevFar[i] = far[i];
  prevFarSilent = silent;
  return silent;
}

// Places the error in the second half behind 480 zeros. That is where the valid output of the
// filter lies in the window, so multiplying by the conjugate far spectrum lines the error up with
// the far samples that caused it.
static void errorSpectrum(const float *signal, float *re, float *im) {
  for (int i = 0; i < BLOCK; i += 1) {
    timeBuf[i] = 0;
    timeBuf[BLOCK + i] = signal[i];
  }
  forward(&plan960, timeBuf, re, im);
}

// Keeps a partition's impulse response within one block (no circular wrap).
static void constrain(float *re, float *im) {
  // Goes to the time domain, clears samples 480 to 959 and comes back. This costs two transforms
  // per weight spectrum, which is why activePath does it for no more than two partitions a block.
  inverse(&plan960, re, im, timeBuf);
  for (int i = BLOCK; i < N; i += 1) timeBuf[i] = 0;
  forward(&plan960, timeBuf, re, im);
}

static double energyOf(const float *x) {
  double sum = 0;
  for (int i = 0; i < BLOCK; i += 1) sum += (double)x[i] * x[i];
  return sum;
}

// Copies whole vectors, so count has to be a multiple of 4; P * PADDED always is, since 484 = 4 *
// 121.
static void copyArray(float *to, const float *from, int count) {
  for (int i = 0; i < count; i += 4) st(to + i, ld(from + i));
}

// Decides between the two filters from their error energies. The background filter adapts freely,
// and its weights move to the foreground only after it has proved better for a while; when it does
// much worse, it restarts from the foreground.
static void shadow(double foreground, double background) {
  ef = 0.9 * ef + 0.1 * foreground;
  ebs = 0.9 * ebs + 0.1 * background;
  // Better means less than half the smoothed error energy, in five blocks running. With ef = 1 a
  // background at 0.4 counts and one at 0.6 sets the run back to 0.
  if (ebs < 0.5 * ef) {
    copyRun += 1;
    if (copyRun >= 5) {
      // The copied weights are new to the foreground, so its uncertainty is raised to at least a
      // tenth of the starting value; a nearly converged Pk would otherwise make it adapt to them
      // very slowly. Only real bins are raised, the padding stays 0.
      float floor = 0.1f * p0;
      copyArray(Wr, Br, P * PADDED);
      copyArray(Wi, Bi, P * PADDED);
      for (int k = 0; k < P; k += 1) {
        float *pk = at(Pk, k);
        for (int b = 0; b < BINS; b += 1) if (pk[b] < floor) pk[b] = floor;
      }
      // The foreground now has the background's weights, so it takes over its error figure too;
      // the old one would go on counting towards another copy.
      ef = ebs;
      copies += 1;
      copyRun = 0;
    }
  } else {
    copyRun = 0;
    // The background has more than four times the foreground's error energy, so its weights are
    // thrown away. Between half and four times, both filters simply carry on.
    if (ebs > 4 * ef) {
      copyArray(Br, Wr, P * PADDED);
      copyArray(Bi, Wi, P * PADDED);
      ebs = ef;
    }
  }
}

// v - v is 0 for a finite number and NaN for an infinity or a NaN, which then becomes 0. Compiler
// options that assume finite arithmetic would let this test be optimised away.
static inline float finite(float v) { return v - v == 0 ? v : 0; }

// The sums over partitions, GROUP partitions per pass over the bins so that the sums stay in
// registers; each sum still adds its partitions in order, as the reference does.
#define GROUP 4
// Computes four sums over the partitions: the foreground estimate Y of W * X, the background
// estimate G of B * X, the predicted residual power of |X|^2 * Pk, and the far power of |X|^2.
static void partitionSums(void) {
  float *sums[] = {Yr, Yi, Gr, Gi, predictedResidual, farPower};
  zero(sums, 6, PADDED);
  for (int k0 = 0; k0 < P; k0 += GROUP) {
    // The last group may be smaller: ten partitions go as 4, 4 and 2.
    int count = P - k0 < GROUP ? P - k0 : GROUP;
    const float *xr[GROUP], *xi[GROUP], *x2[GROUP], *wr[GROUP], *wi[GROUP], *br[GROUP], *bi[GROUP], *pk[GROUP];
    for (int j = 0; j < count; j += 1) {
      // Weight partition k meets the far spectrum that is k blocks old, so the ring is read
      // through slot and the weights through k.
      int k = k0 + j, s = slot(k);
      xr[j] = at(Xr, s), xi[j] = at(Xi, s), x2[j] = at(X2, s);
      wr[j] = at(Wr, k), wi[j] = at(Wi, k), br[j] = at(Br, k), bi[j] = at(Bi, k), pk[j] = at(Pk, k);
    }
    for (int b = 0; b < PADDED; b += 4) {
      // The sums are picked up from the previous group, which is why they were zeroed beforehand
      // and are stored again at the end of each bin.
      f4 yr = ld(Yr + b), yi = ld(Yi + b), gr = ld(Gr + b), gi = ld(Gi + b), pr = ld(predictedResidual + b), fp = ld(farPower + b);
      for (int j = 0; j < count; j += 1) {
        f4 xrb = ld(xr[j] + b), xib = ld(xi[j] + b), w1 = ld(wr[j] + b), w2 = ld(wi[j] + b), b1 = ld(br[j] + b), b2 = ld(bi[j] + b), x2b = ld(x2[j] + b);
        yr = yr + w1 * xrb - w2 * xib;
        yi = yi + w1 * xib + w2 * xrb;
        gr = gr + b1 * xrb - b2 * xib;
        gi = gi + b1 * xib + b2 * xrb;
        pr = pr + x2b * ld(pk[j] + b);
        fp = fp + x2b;
      }
      st(Yr + b, yr);
      st(Yi + b, yi);
      st(Gr + b, gr);
      st(Gi + b, gi);
      st(predictedResidual + b, pr);
      st(farPower + b, fp);
    }
  }
}

// Filters the block with both weight sets, forms the errors, derives the per-bin gains and only
// then adapts, so the outputs y, e and eb come from the weights as they stood before this block.
static void activePath(void) {
  partitionSums();
  // Multiplying spectra convolves circularly. The first 480 samples are spoilt by the wrap, and
  // the last 480 equal the linear convolution, so only those are used.
  inverse(&plan960, Yr, Yi, timeBuf);
  for (int i = 0; i < BLOCK; i += 1) {
    y[i] = timeBuf[BLOCK + i];
    e[i] = finite(near[i]) - y[i];
  }
  // Reuses timeBuf, so y and e had to be taken from it before this.
  inverse(&plan960, Gr, Gi, timeBuf);
  for (int i = 0; i < BLOCK; i += 1) eb[i] = finite(near[i]) - timeBuf[BLOCK + i];
  errorSpectrum(e, Er, Ei);
  errorSpectrum(eb, Ebr, Ebi);

  double sxMean = 0;
  for (int b = 0; b < BINS; b += 1) {
    // An average with a weight of one thousandth per block, so it spans roughly a thousand active
    // blocks.
    sx[b] = flush1(0.999f * sx[b] + 0.001f * farPower[b]);
    sxMean += sx[b];
  }
  // One percent of the mean long-run far power over the 481 bins. It keeps the background step
  // bounded in bins where the far end has almost nothing, and 1e-12 covers a far end that has been
  // silent throughout.
  f4 floorPower = all((float)(0.01 * sxMean / BINS) + 1e-12f);
  for (int b = 0; b < PADDED; b += 4) {
    f4 er = ld(Er + b), ei = ld(Ei + b);
    f4 e2 = er * er + ei * ei;
    st(errorPower + b, e2);
    f4 ph = flush4(all(0.5f) * ld(phi + b) + all(0.5f) * e2);
    st(phi + b, ph);
    // The common denominator of the Kalman gain: the power the remaining uncertainty predicts,
    // plus twice the smoothed error power. The small constant also keeps the padding lanes from
    // dividing by zero.
    st(inv + b, all(1) / (ld(predictedResidual + b) + all(2) * ph + all(1e-12f)));
    // The background filter uses a normalised step instead: stepSize over the far power of all
    // partitions in that bin.
    st(bstep + b, all(stepSize) / (ld(farPower + b) + floorPower));
  }

  f4 vA = all(A), vA2 = all(A2), vRest = all(1 - A2), vHalf = all(0.5f), vOne = all(1);
  // Partition 0 is constrained in each active block and one of the others in turn. With P = 4,
  // blocks 1, 2, 3, 4 pick partitions 2, 3, 1, 2. With a single partition there is nothing to
  // rotate.
  int rotating = P > 1 ? 1 + blocks % (P - 1) : 0;
  for (int k = 0; k < P; k += 1) {
    int s = slot(k);
    const float *xr = at(Xr, s), *xi = at(Xi, s), *x2 = at(X2, s);
    float *wr = at(Wr, k), *wi = at(Wi, k), *br = at(Br, k), *bi = at(Bi, k), *pk = at(Pk, k);
    int constrained = k == 0 || k == rotating;
    for (int b = 0; b < PADDED; b += 4) {
      f4 p = ld(pk + b);
      // The gain of this partition. p * |X|^2 is one of the terms summed in the denominator, so m
      // * |X|^2 stays below 1.
      f4 m = p * ld(inv + b);
      f4 xrb = ld(xr + b), xib = ld(xi + b);
      f4 erb = ld(Er + b), eib = ld(Ei + b);
      // conj(X) * E
      f4 cr = xrb * erb + xib * eib;
      f4 ci = xrb * eib - xib * erb;
      // The corrected weight is also shrunk by the transition factor, which lets the filter slowly
      // forget. The background update further down has no such factor.
      f4 w1 = flush4(vA * (ld(wr + b) + m * cr));
      f4 w2 = flush4(vA * (ld(wi + b) + m * ci));
      st(wr + b, w1);
      st(wi + b, w2);
      f4 ebr = ld(Ebr + b), ebi = ld(Ebi + b), stp = ld(bstep + b);
      st(br + b, flush4(ld(br + b) + stp * (xrb * ebr + xib * ebi)));
      st(bi + b, flush4(ld(bi + b) + stp * (xrb * ebi - xib * ebr)));
      // An unconstrained partition's uncertainty follows its new weights at once.
      if (!constrained) st(pk + b, flush4(vA2 * (vOne - vHalf * m * ld(x2 + b)) * p + vRest * (w1 * w1 + w2 * w2)));
    }
    // A constrained partition waits with its uncertainty until constrain has changed the weights,
    // because the update contains their power.
    if (!constrained) continue;
    constrain(wr, wi);
    for (int b = 0; b < PADDED; b += 4) {
      f4 p = ld(pk + b);
      // pk has not been written yet for this partition, so this is the same gain as in the loop
      // above.
      f4 m = p * ld(inv + b);
      f4 w1 = ld(wr + b), w2 = ld(wi + b);
      // The factor 1 - m * |X|^2 / 2 lies between one half and 1, so the uncertainty shrinks at a
      // controlled rate and cannot turn negative; the second term refills it in proportion to the
      // weights' power. With a transition of 1 that term vanishes and only shrinking is left.
      st(pk + b, flush4(vA2 * (vOne - vHalf * m * ld(x2 + b)) * p + vRest * (w1 * w1 + w2 * w2)));
    }
    constrain(br, bi);
  }
  // Comes last, since it may replace whole weight sets that the loop above is still adapting.
  shadow(energyOf(e), energyOf(eb));
}

// The shortcut for a far end that has been silent long enough: the echo estimate is zero, so both
// errors are the near signal itself. Weights and uncertainties are left unchanged, and only the
// averages move on.
static void idlePath(void) {
  float *newest[] = {at(Xr, head), at(Xi, head), at(X2, head)};
  zero(newest, 3, PADDED);
  for (int i = 0; i < BLOCK; i += 1) {
    float v = finite(near[i]);
    e[i] = v;
    eb[i] = v;
    y[i] = 0;
  }
  errorSpectrum(e, Er, Ei);
  fill(predictedResidual, PADDED, 0);
  for (int b = 0; b < BINS; b += 1) {
    float e2 = Er[b] * Er[b] + Ei[b] * Ei[b];
    errorPower[b] = e2;
    // The same smoothing as in activePath, so that the figures continue without a jump when the
    // far end returns.
    phi[b] = flush1(0.5f * phi[b] + 0.5f * e2);
    // The far power is zero here, which leaves just the decay of the average.
    sx[b] = flush1(0.999f * sx[b]);
  }
  double energy = energyOf(e);
  // Both filters have the same error in this block, so the same energy enters both averages and
  // their difference fades.
  ef = 0.9 * ef + 0.1 * energy;
  ebs = 0.9 * ebs + 0.1 * energy;
  idleBlocks += 1;
}

/** One block: `near` and `far` are read from their buffers, the outputs written to theirs. */
__attribute__((export_name("echo_process"))) void echo_process(void) {
  // The far block has to be in its slot before either path runs, as both address the ring through
  // head.
  int silent = pushFar();
  blocks += 1;
  // The first silent block may still hold sound in the first half of its window, so it takes P
  // more to fill every slot with zeros; hence P + 1 silent blocks, not P.
  if (silent && idle && silentRun > P) idlePath();
  else activePath();
}

/** Only the far history advances; the outputs are zero. */
__attribute__((export_name("echo_skip"))) void echo_skip(void) {
  // Keeps the ring in step with the far signal while the near block is neither read nor learnt
  // from. The block counter stands still too.
  pushFar();
  float *outputs[] = {y, e, eb};
  zero(outputs, 3, BLOCK);
}

// Returns the same three integers at each call: blocks processed, copies from background to
// foreground, and idle blocks. They are refreshed only by calling this again.
__attribute__((export_name("echo_counts"))) int *echo_counts(void) {
  static int counts[3];
  counts[0] = blocks;
  counts[1] = copies;
  counts[2] = idleBlocks;
  return counts;
}

// Where the page reads and writes: in, out, and the per-bin figures the restorer reads.
__attribute__((export_name("echo_near"))) float *echo_near(void) { return near; }
__attribute__((export_name("echo_far"))) float *echo_far(void) { return far; }
__attribute__((export_name("echo_y"))) float *echo_y(void) { return y; }
__attribute__((export_name("echo_e"))) float *echo_e(void) { return e; }
__attribute__((export_name("echo_eb"))) float *echo_eb(void) { return eb; }
__attribute__((export_name("echo_phi"))) float *echo_phi(void) { return phi; }
__attribute__((export_name("echo_predicted_residual"))) float *echo_predicted_residual(void) { return predictedResidual; }
__attribute__((export_name("echo_error_power"))) float *echo_error_power(void) { return errorPower; }

// The restorer's band analysis, in the filter's instance so that it reads the filter's blocks and
// per-bin figures where they lie. The band of every bin and the analysis window come from the page.
#define MAX_BANDS 32
#define FLOOR_RING 151
static int bandCount = 0;
// Band index of each bin; a negative value leaves the bin out of the band sums.
static int bandOfBin[PADDED];
static float anaWin[N] __attribute__((aligned(16)));
static float browserIn[BLOCK];
static float histY[N] __attribute__((aligned(16))), histEb[N] __attribute__((aligned(16)));
static float histBrowser[N] __attribute__((aligned(16))), histRaw[N] __attribute__((aligned(16)));
static float histFar[N] __attribute__((aligned(16)));
static float rawRe[PADDED] __attribute__((aligned(16))), rawIm[PADDED] __attribute__((aligned(16)));
static float estRe[PADDED] __attribute__((aligned(16))), estIm[PADDED] __attribute__((aligned(16)));
static float ownRe[PADDED] __attribute__((aligned(16))), ownIm[PADDED] __attribute__((aligned(16)));
static float crossR[PADDED] __attribute__((aligned(16))), crossI[PADDED] __attribute__((aligned(16)));
static float crossFastR[PADDED] __attribute__((aligned(16))), crossFastI[PADDED] __attribute__((aligned(16)));
static float syy[PADDED] __attribute__((aligned(16))), see[PADDED] __attribute__((aligned(16)));
static float syyFast[PADDED] __attribute__((aligned(16))), seeFast[PADDED] __attribute__((aligned(16)));
static float smoothRaw[MAX_BANDS], smoothBrowser[MAX_BANDS];
// The last 151 smoothed powers of each band, over which floors takes its minimum; floorPos is the
// next place to write and floorCount the number of places filled.
static float rawRing[MAX_BANDS][FLOOR_RING], browserRing[MAX_BANDS][FLOOR_RING];
static int floorPos, floorCount;
// Per band, read by the page: the figures of the last block and of the last analysis.
enum { Q, PD, PY, PE, PA, PB, NF, NA, EXPL, EXPL_FAST, FIGURES };
// One row of MAX_BANDS floats per figure, whatever bandCount is: figure f of band k lies at f * 32
// + k, so PE of band 2 is at 3 * 32 + 2 = 98. The page indexes the memory this way, so reordering
// the enum changes what it reads.
static float bandFigures[FIGURES][MAX_BANDS];
static double farMean;

__attribute__((export_name("rest_band_of_bin"))) int *rest_band_of_bin(void) { return bandOfBin; }
__attribute__((export_name("rest_window"))) float *rest_window(void) { return anaWin; }
__attribute__((export_name("rest_browser"))) float *rest_browser(void) { return browserIn; }
__attribute__((export_name("rest_figures"))) float *rest_figures(void) { return &bandFigures[0][0]; }
__attribute__((export_name("rest_far_mean"))) double rest_far_mean(void) { return farMean; }

/** After echo_init and after the page wrote the band of every bin and the window; 0 when ready. */
__attribute__((export_name("rest_init"))) int rest_init(int bands) {
  if (P == 0) return 1;
  if (bands < 1 || bands > MAX_BANDS) return 2;
  for (int b = 0; b < PADDED; b += 1) {
    // The padding bins belong to no band. For real bins an index beyond the last band is refused,
    // because it would address the per-band sums out of range; negative ones pass.
    if (b >= BINS) bandOfBin[b] = -1;
    else if (bandOfBin[b] >= bands) return 2;
  }
  bandCount = bands;
  return 0;
}

// Clears the sample histories only; smoothed spectra, power averages and floor rings carry on.
__attribute__((export_name("rest_clear"))) void rest_clear(void) {
  float *histories[] = {histY, histEb, histBrowser, histRaw, histFar};
  zero(histories, 5, N);
}

// Shifts the window by one block and appends the new one. Each sample of the second half is moved
// before it is overwritten, and non-finite input is replaced by 0 so that it cannot stick in the
// recursive averages.
static void advance(float *history, const float *block) {
  for (int i = 0; i < BLOCK; i += 1) {
    history[i] = history[BLOCK + i];
    history[BLOCK + i] = finite(block[i]);
  }
}

/** After echo_process on this block, with the browser block in `rest_browser`: uncertainty shares and histories. */
__attribute__((export_name("rest_block"))) void rest_block(void) {
  // Has to run once for every block, because the histories it advances must hold two consecutive
  // blocks when rest_analyse transforms them.
  double pred[MAX_BANDS] = {0}, err[MAX_BANDS] = {0};
  for (int b = 0; b < BINS; b += 1) {
    int band = bandOfBin[b];
    if (band < 0) continue;
    pred[band] += predictedResidual[b];
    err[band] += errorPower[b];
  }
  for (int k = 0; k < bandCount; k += 1) {
    // The share of the band's error power that the filter's own uncertainty predicts, limited to
    // 0..1: a prediction of 3 against an error of 2 gives 1, and a band without error gives 0.
    double q = err[k] > 0 ? pred[k] / err[k] : 0;
    bandFigures[Q][k] = (float)(q < 0 ? 0 : q > 1 ? 1 : q);
  }
  advance(histY, y);
  advance(histEb, eb);
  advance(histBrowser, browserIn);
  advance(histRaw, near);
  advance(histFar, far);
}

static void spectrum(const float *history, float *re, float *im) {
  // Applies the page's analysis window while copying, so the history stays unwindowed for the next
  // call.
  for (int i = 0; i < N; i += 4) st(timeBuf + i, ld(history + i) * ld(anaWin + i));
  forward(&plan960, timeBuf, re, im);
}

static void bandPower(const float *re, const float *im, float *into) {
  double sum[MAX_BANDS] = {0};
  for (int b = 0; b < BINS; b += 1) {
    int band = bandOfBin[b];
    if (band >= 0) sum[band] += (double)re[b] * re[b] + (double)im[b] * im[b];
  }
  for (int k = 0; k < bandCount; k += 1) into[k] = (float)sum[k];
}

// Updates the cross spectrum and both powers in two versions, one keeping 0.9 of its past and one
// keeping `fast`. The local take is a weight and hides the allocator of that name inside this
// function.
static void crossSpectra(float fast) {
  f4 slow = all(0.9f), fresh = all(0.1f), keep = all(fast), take = all(1 - fast);
  for (int b = 0; b < PADDED; b += 4) {
    // own error times conj(echo estimate)
    f4 er = ld(ownRe + b), ei = ld(ownIm + b), yr = ld(estRe + b), yi = ld(estIm + b);
    f4 xr = er * yr + ei * yi, xi = ei * yr - er * yi;
    f4 yy = yr * yr + yi * yi, ee = er * er + ei * ei;
    st(crossR + b, slow * ld(crossR + b) + fresh * xr);
    st(crossI + b, slow * ld(crossI + b) + fresh * xi);
    st(syy + b, slow * ld(syy + b) + fresh * yy);
    st(see + b, slow * ld(see + b) + fresh * ee);
    st(crossFastR + b, keep * ld(crossFastR + b) + take * xr);
    st(crossFastI + b, keep * ld(crossFastI + b) + take * xi);
    st(syyFast + b, keep * ld(syyFast + b) + take * yy);
    st(seeFast + b, keep * ld(seeFast + b) + take * ee);
  }
}

// Tracks the quietest recent level of each band for the near signal (NF) and the browser's signal
// (NA); needs PD and PA of the current analysis.
static void floors(void) {
  for (int k = 0; k < bandCount; k += 1) {
    smoothRaw[k] = 0.8f * smoothRaw[k] + 0.2f * bandFigures[PD][k];
    smoothBrowser[k] = 0.8f * smoothBrowser[k] + 0.2f * bandFigures[PA][k];
    rawRing[k][floorPos] = smoothRaw[k];
    browserRing[k][floorPos] = smoothBrowser[k];
  }
  floorPos = (floorPos + 1) % FLOOR_RING;
  // Counts up to 151 and stays there. Until then only the entries from 0 to floorCount - 1 have
  // been written, and the minimum looks at no others.
  floorCount = floorCount + 1 < FLOOR_RING ? floorCount + 1 : FLOOR_RING;
  for (int k = 0; k < bandCount; k += 1) {
    float minRaw = rawRing[k][0], minBrowser = browserRing[k][0];
    for (int i = 1; i < floorCount; i += 1) {
      if (rawRing[k][i] < minRaw) minRaw = rawRing[k][i];
      if (browserRing[k][i] < minBrowser) minBrowser = browserRing[k][i];
    }
    // Twice the minimum. At a steady power of 1 the smoothed values run 0.2, 0.36, 0.488 and so
    // on, so the floor reads 0.4 until the first entry is overwritten 151 analyses later.
    bandFigures[NF][k] = 2 * minRaw;
    bandFigures[NA][k] = 2 * minBrowser;
  }
}

// Finds how much of each band's own error is linearly related to the echo estimate, in the slow
// and the fast averages.
static void explainedShares(void) {
  double num[MAX_BANDS] = {0}, den[MAX_BANDS] = {0}, numFast[MAX_BANDS] = {0}, denFast[MAX_BANDS] = {0};
  for (int b = 0; b < BINS; b += 1) {
    int k = bandOfBin[b];
    if (k < 0) continue;
    // |cross|^2 / syy is the error power that the estimate accounts for in this bin. With a cross
    // spectrum of 2, syy of 4 and see of 2 it is 1 out of 2, a share of 0.5. Bins without any
    // estimate add nothing here but still count in the denominator.
    if (syy[b] > 0) num[k] += ((double)crossR[b] * crossR[b] + (double)crossI[b] * crossI[b]) / syy[b];
    den[k] += see[b];
    if (syyFast[b] > 0) numFast[k] += ((double)crossFastR[b] * crossFastR[b] + (double)crossFastI[b] * crossFastI[b]) / syyFast[b];
    denFast[k] += seeFast[b];
  }
  for (int k = 0; k < bandCount; k += 1) {
    bandFigures[EXPL][k] = den[k] > 0 ? (float)(num[k] / den[k]) : 0;
    bandFigures[EXPL_FAST][k] = denFast[k] > 0 ? (float)(numFast[k] / denFast[k]) : 0;
  }
}

/** The analysis of the last two blocks: band powers, floors, explained shares and the mean far power. */
__attribute__((export_name("rest_analyse"))) void rest_analyse(float fast) {
  // rawRe and rawIm are scratch for three signals in turn. The near spectrum comes first because
  // the own error below is formed from it; the browser and background signals may overwrite it
  // after that.
  spectrum(histRaw, rawRe, rawIm);
  spectrum(histY, estRe, estIm);
  bandPower(rawRe, rawIm, bandFigures[PD]);
  bandPower(estRe, estIm, bandFigures[PY]);
  for (int b = 0; b < PADDED; b += 4) {
    // The transform is linear, so near minus estimate gives the spectrum of the foreground error
    // without transforming a further history.
    st(ownRe + b, ld(rawRe + b) - ld(estRe + b));
    st(ownIm + b, ld(rawIm + b) - ld(estIm + b));
  }
  bandPower(ownRe, ownIm, bandFigures[PE]);
  crossSpectra(fast);
  spectrum(histBrowser, rawRe, rawIm);
  bandPower(rawRe, rawIm, bandFigures[PA]);
  spectrum(histEb, rawRe, rawIm);
  bandPower(rawRe, rawIm, bandFigures[PB]);
  // Runs after both PD and PA are filled, just as explainedShares needs the averages crossSpectra
  // has updated.
  floors();
  explainedShares();
  double power = 0;
  for (int i = 0; i < N; i += 1) power += (double)histFar[i] * histFar[i];
  farMean = power / N;
}

// The lag search's correlations, in a transform's instance (fft_init of its length first).
#define DECIMATE 4
// The window length doubles as the ready mark and is set last in lag_init; 0 means not set up.
static int lagWindow = 0, lagRange;
static float *lagShort, *lagLong, *shortRe, *shortIm;

/** 0 when ready: `lag_short` then holds `window` floats, `lag_long` `window + 2 range`. */
__attribute__((export_name("lag_init"))) int lag_init(int window, int range) {
  if (lone.n == 0 || lagWindow != 0) return 1;
  // Two samples are the least that have a difference. The decimated long window has to fit the
  // transform, so that decimated lags from 0 to 2 * range / 4 do not wrap around: a window of 4800
  // and a range of 960 need 6720 / 4 = 1680 points.
  if (window < 2 || range < 0 || (window + 2 * range) / DECIMATE > lone.n) return 2;
  lagShort = take((unsigned long)window + 4);
  lagLong = take((unsigned long)window + 2 * range + 4);
  shortRe = take((unsigned long)lone.half + 4);
  shortIm = take((unsigned long)lone.half + 4);
  if (!lagShort || !lagLong || !shortRe || !shortIm) return 3;
  lagWindow = window;
  lagRange = range;
  return 0;
}
__attribute__((export_name("lag_short"))) float *lag_short(void) { return lagShort; }
__attribute__((export_name("lag_long"))) float *lag_long(void) { return lagLong; }

static double meanPower(const float *x, int length) {
  double sum = 0;
  for (int i = 0; i < length; i += 1) sum += (double)x[i] * x[i];
  return sum / length;
}

static void decimate(const float *x, int length, float *re, float *im) {
  // Zeros behind the samples pad both windows to the same transform length, although one is
  // shorter.
  fill(loneSignal, lone.n, 0);
  int n = length / DECIMATE;
  for (int i = 0; i < n; i += 1) {
    const float *p = x + i * DECIMATE;
    // A plain sum of four neighbours, which also weakens the high frequencies before the rate
    // drops. It needs no division by 4, as lag_correlate discards the magnitudes.
    loneSignal[i] = p[0] + p[1] + p[2] + p[3];
  }
  forward(&lone, loneSignal, re, im);
}

/** The phase-transform correlation of the two windows into `fft_signal`; the usable bins, 0 when
 * there are none, -1 when a window is quieter than `quiet`. */
__attribute__((export_name("lag_correlate"))) int lag_correlate(double quiet, int from, int to) {
  int W = lagWindow, M = lagRange, h = lone.half;
  // Tested before anything is transformed, so on -1 the transform's buffers still hold what they
  // held before.
  if (meanPower(lagShort, W) < quiet || meanPower(lagLong, W + 2 * M) < quiet) return -1;
  decimate(lagShort, W, shortRe, shortIm);
  // The long window's spectrum goes straight into loneRe and loneIm, where the loop below replaces
  // it by the normalised product.
  decimate(lagLong, W + 2 * M, loneRe, loneIm);
  int usable = 0;
  for (int k = 0; k <= h; k += 1) {
    if (k < from || k > to) {
      loneRe[k] = 0;
      loneIm[k] = 0;
      continue;
    }
    // conj(P) x R, unit magnitude
    float ar = shortRe[k], ai = shortIm[k], br = loneRe[k], bi = loneIm[k];
    // Multiplying by the conjugate of the short window's spectrum puts the peak at the delay: a
    // short window found in the long one from sample 40 peaks at index 40 / 4 = 10 of the result.
    double re = (double)ar * br + (double)ai * bi;
    double im = (double)ar * bi - (double)ai * br;
    double mag = __builtin_sqrt(re * re + im * im);
    if (mag > 0) {
      // Only the phase is kept, so a strong bin weighs no more than a weak one and the peak
      // becomes narrow. A product of 3 + 4i has magnitude 5 and becomes 0.6 + 0.8i.
      loneRe[k] = (float)(re / mag);
      loneIm[k] = (float)(im / mag);
      usable += 1;
    } else {
      loneRe[k] = 0;
      loneIm[k] = 0;
    }
  }
  // With no usable bin the inverse is skipped, and `fft_signal` then holds the decimated long
  // window rather than a correlation, so the result has to be checked first.
  if (usable > 0) inverse(&lone, loneRe, loneIm, loneSignal);
  return usable;
}

// Sums of products in double over Float32 differences or samples, two lanes at a time.
typedef double d2 __attribute__((vector_size(16), aligned(16)));
// The promotion takes the lower two lanes; high first swaps the halves of the vector to reach the
// other two. The product of two floats is exact in double, so rounding enters only in the
// additions.
static inline d2 low(f4 v) { return (d2)wasm_f64x2_promote_low_f32x4((v128_t)v); }
static inline d2 high(f4 v) { return low(__builtin_shufflevector(v, v, 2, 3, 0, 1)); }
static inline double total(d2 v) { return v[0] + v[1]; }

/** The correlation of the windows' first differences with the long one read from `lag`. */
__attribute__((export_name("lag_diff_correlation"))) double lag_diff_correlation(int lag) {
  // lag counts samples at the full rate and has to lie in 0..2 * range, or the read leaves the
  // long window.
  const float *a = lagShort, *b = lagLong + lag;
  // A window of n samples has n - 1 differences, so the loads at i + 1 end exactly at its last
  // sample.
  int n = lagWindow - 1, i = 0;
  d2 sum = {0, 0};
  for (; i + 4 <= n; i += 4) {
    f4 da = ld(a + i + 1) - ld(a + i), db = ld(b + i + 1) - ld(b + i);
    sum += low(da) * low(db) + high(da) * high(db);
  }
  double rest = total(sum);
  // The up to three differences left over from the vector loop.
  for (; i < n; i += 1) rest += ((double)a[i + 1] - a[i]) * ((double)b[i + 1] - b[i]);
  return rest;
}

/** The normalised correlation of the windows with the long one read from `lag`. */
__attribute__((export_name("lag_correlation"))) double lag_correlation(int lag) {
  // The same bounds on lag apply here. The means are not removed, so a constant offset in both
  // windows raises the result.
  const float *a = lagShort, *b = lagLong + lag;
  int n = lagWindow, i = 0;
  d2 ab = {0, 0}, aa = {0, 0}, bb = {0, 0};
  // Gathers the cross product and both energies in one pass, over just the part of the long window
  // that this lag covers.
  for (; i + 4 <= n; i += 4) {
    f4 va = ld(a + i), vb = ld(b + i);
    d2 al = low(va), ah = high(va), bl = low(vb), bh = high(vb);
    ab += al * bl + ah * bh;
    aa += al * al + ah * ah;
    bb += bl * bl + bh * bh;
  }
  double sab = total(ab), saa = total(aa), sbb = total(bb);
  for (; i < n; i += 1) {
    sab += (double)a[i] * b[i];
    saa += (double)a[i] * a[i];
    sbb += (double)b[i] * b[i];
  }
  // Dividing by the root of both energies makes the result independent of level and puts it within
  // -1..1; a window of zeros gives 0 instead of a division by zero.
  return saa > 0 && sbb > 0 ? sab / __builtin_sqrt(saa * sbb) : 0;
}
