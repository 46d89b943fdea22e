#include "platform/denoise/rnnoise.h"

#include <cstring>
#include <mutex>
#include <stdexcept>

#include "platform/denoise/wasm_trap.h"
#include "rnnoise_wasm.h"

// The module's two imports: growing the heap and copying inside it.
struct Z_a_instance_t {
  wasm_rt_memory_t* memory = nullptr;
};

namespace {

struct WasmTrap : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The module's exports by the names its own loader gives them.
u32 call_ctors(Z_rnnoise_instance_t* m) { return Z_rnnoiseZ_d(m), 0; }
u32 rnnoise_init(Z_rnnoise_instance_t* m, u32 st) { return Z_rnnoiseZ_e(m, st, 0); }
u32 rnnoise_create(Z_rnnoise_instance_t* m) { return Z_rnnoiseZ_f(m, 0); }
u32 wasm_malloc(Z_rnnoise_instance_t* m, u32 size) { return Z_rnnoiseZ_g(m, size); }
f32 rnnoise_process_frame(Z_rnnoise_instance_t* m, u32 st, u32 out, u32 in) { return Z_rnnoiseZ_j(m, st, out, in); }

constexpr u32 kFrameBytes = quorin::denoise::kRnnoiseFrame * sizeof(float);

}  // namespace

extern "C" {

void quorin_wasm_trap(wasm_rt_trap_t code) {
  throw WasmTrap(std::string("RNNoise trapped: ") + wasm_rt_strerror(code));
}

u32 Z_aZ_a(struct Z_a_instance_t* host, u32 requested) {
  wasm_rt_memory_t* memory = host->memory;
  if (requested <= memory->size) return 1;
  const u64 pages = (u64{requested} + 65535) / 65536;
  return wasm_rt_grow_memory(memory, static_cast<u32>(pages - memory->pages)) != UINT32_MAX;
}

void Z_aZ_b(struct Z_a_instance_t* host, u32 dest, u32 src, u32 num) {
  wasm_rt_memory_t* memory = host->memory;
  if (u64{dest} + num > memory->size || u64{src} + num > memory->size) {
    quorin_wasm_trap(WASM_RT_TRAP_OOB);
  }
  std::memmove(memory->data + dest, memory->data + src, num);
}

}  // extern "C"

namespace quorin::denoise {

struct RnnoiseState::Instance {
  Z_a_instance_t host;
  Z_rnnoise_instance_t module{};
  bool instantiated = false;
  u32 state = 0, in = 0, out = 0;

  ~Instance() {
    if (instantiated) Z_rnnoise_free(&module);
  }
  std::byte* at(u32 address) { return reinterpret_cast<std::byte*>(module.w2c_c.data) + address; }
};

std::expected<RnnoiseState, std::string> RnnoiseState::create() {
  static std::once_flag once;
  std::call_once(once, [] {
    wasm_rt_init();
    Z_rnnoise_init_module();
  });
  auto instance = std::make_unique<Instance>();
  instance->host.memory = &instance->module.w2c_c;
  try {
    Z_rnnoise_instantiate(&instance->module, &instance->host);
    instance->instantiated = true;
    call_ctors(&instance->module);
    instance->state = rnnoise_create(&instance->module);
    instance->in = wasm_malloc(&instance->module, kFrameBytes);
    instance->out = wasm_malloc(&instance->module, kFrameBytes);
  } catch (const WasmTrap& trap) {
    return std::unexpected(std::string(trap.what()));
  }
  if (instance->state == 0 || instance->in == 0 || instance->out == 0) {
    return std::unexpected(std::string("RNNoise: out of memory"));
  }
  return RnnoiseState(std::move(instance));
}

RnnoiseState::RnnoiseState(std::unique_ptr<Instance> instance) : instance_(std::move(instance)) {}
RnnoiseState::RnnoiseState(RnnoiseState&&) noexcept = default;
RnnoiseState& RnnoiseState::operator=(RnnoiseState&&) noexcept = default;
RnnoiseState::~RnnoiseState() = default;

void RnnoiseState::reset() {
  try {
    rnnoise_init(&instance_->module, instance_->state);
  } catch (const WasmTrap&) {
    // init only clears the state's own memory; a trap here leaves it as it was
  }
}

std::expected<float, std::string> RnnoiseState::process(std::span<const float, kRnnoiseFrame> in,
                                                        std::span<float, kRnnoiseFrame> out) {
  Instance& m = *instance_;
  std::memcpy(m.at(m.in), in.data(), kFrameBytes);
  float vad = 0;
  try {
    vad = rnnoise_process_frame(&m.module, m.state, m.out, m.in);
  } catch (const WasmTrap& trap) {
    return std::unexpected(std::string(trap.what()));
  }
  std::memcpy(out.data(), m.at(m.out), kFrameBytes);
  return vad;
}

}  // namespace quorin::denoise
