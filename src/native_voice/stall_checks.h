#pragma once
// Whether sending stopped while the microphone should transmit, whether audio arrives but is no
// longer played, and the short failure text the page is given for a detailed one.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace quorin::native_voice {

// The contexts that lead detailed failure texts; the first two decide the public text.
inline constexpr char context_connection[] = "подключение к комнате: ";
inline constexpr char context_audio_device[] = "звуковое устройство: ";
inline constexpr char context_processing[] = "обработка ADM: ";
inline constexpr char context_publication[] = "публикация микрофона: ";
inline constexpr char context_start_recording[] = "запуск записи: ";

inline constexpr char connection_failed[] = "native voice connection failed";
inline constexpr char audio_device_failed[] = "native voice audio device failed";
inline constexpr char operation_failed[] = "native voice operation failed";

// Packets sent per outbound stream (SSRC).
using OutboundCounters = std::map<std::uint32_t, std::uint64_t>;
// Packets received and samples received per inbound stream (SSRC).
using InboundCounters = std::map<std::uint32_t, std::pair<std::uint64_t, std::uint64_t>>;

bool outbound_stalled(const OutboundCounters& previous, const OutboundCounters& fresh, bool transmitting);
bool inbound_stalled(const InboundCounters& previous, const InboundCounters& fresh, bool checking);
std::string public_failure_text(std::string_view detail);

}  // namespace quorin::native_voice
