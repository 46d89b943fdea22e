// Validation by schema name through the lazily loaded wire bundle. Until the bundle is in, the safe
// form answers "failed" and the strict form throws.
type Bundle = typeof import('./wire/index');
type Safe = { success: true; data: unknown } | { success: false };
interface Parsable {
  safeParse(value: unknown): { success: boolean; data?: unknown };
  parse(value: unknown): unknown;
}

let bundle: Bundle | null = null;
let loading: Promise<Bundle> | null = null;

export function loadWireValidation(): Promise<Bundle> {
  if (bundle) return Promise.resolve(bundle);
  loading ??= import('./wire/index').then(
    (loaded) => {
      bundle = loaded;
      return loaded;
    },
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

export const wireValidationReady = (): boolean => bundle !== null;

function schemaNamed(name: string): Parsable | null {
  const candidate = bundle ? (bundle as unknown as Record<string, unknown>)[name] : null;
  return candidate && typeof (candidate as Parsable).safeParse === 'function' ? (candidate as Parsable) : null;
}

export function checkSafely(name: string, value: unknown): Safe {
  const schema = schemaNamed(name);
  if (!schema) return { success: false };
  const result = schema.safeParse(value);
  return result.success ? { success: true, data: result.data } : { success: false };
}

export function validateStrictly(name: string, value: unknown): unknown {
  const schema = schemaNamed(name);
  if (!schema) throw new Error('wire-validation-not-prepared');
  return schema.parse(value);
}

