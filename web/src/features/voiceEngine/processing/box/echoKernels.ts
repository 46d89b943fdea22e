// The echo filter's compiled module, built into the worker by the page's build; compiled once per
// worker. Where the engine refuses it (no SIMD, no WebAssembly) the echo stage runs the TypeScript filter.

declare const __QUORIN_ECHO_KERNELS__: string;

export function compileEchoKernels(encoded: string): WebAssembly.Module | null {
  try {
    return new WebAssembly.Module(Uint8Array.from(atob(encoded), (c) => c.charCodeAt(0)));
  } catch (error) {
    console.warn('[mic] фильтр эха на WebAssembly не собрался, считает TypeScript:', error);
    return null;
  }
}

let compiled: WebAssembly.Module | null | undefined;

export function echoKernels(): WebAssembly.Module | null {
  if (compiled === undefined) compiled = compileEchoKernels(__QUORIN_ECHO_KERNELS__);
  return compiled;
}
