// The translated network reports a trap through this hook; it never returns.
#pragma once
#include <wasm-rt.h>
#ifdef __cplusplus
extern "C" {
#endif
WASM_RT_NO_RETURN void quorin_wasm_trap(wasm_rt_trap_t code);
#ifdef __cplusplus
}
#endif
