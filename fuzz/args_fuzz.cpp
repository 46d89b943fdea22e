// Feeds arbitrary call bodies to the argument decoder: every getter over every argument key. Any
// outcome is fine except a crash, a sanitizer report, an escaping exception, or a refusal that does
// not name the command and the key the way the page reads it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/native_voice_args.h"
#include "records/overlay.h"
#include "records/screen_share.h"
#include "src/lib/commands/args.h"

namespace {

using namespace quorin;
using commands::Args;

constexpr std::string_view command = "screen_audio_start";

constexpr std::string_view keys[] = {
    "session",    "sequence", "enabled",   "volume",   "identity",   "ids",          "maxSide", "fps",
    "stream",     "status",   "requestId", "settings", "args",       "request",      "payload", "action",
    "generation", "trip",     "token",     "url",      "slow",       "releaseMs",    "every",   "windowPid",
    "onEvent",    "parsed",   "langs",     "word",     "positionMs", "accountEpoch", "",        "окно",
};

void require(bool condition) {
  if (!condition) std::abort();
}

// A refusal names the key and the command inside the shell's wrapper.
template <class T>
void check_wrapped(const records::Read<T>& read, std::string_view key) {
  if (read) return;
  const std::string wrapper = "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: ";
  require(read.error().starts_with(wrapper) && read.error().size() > wrapper.size());
}

void decode_all(const Args& args) {
  for (auto key : keys) {
    check_wrapped(args.text(key), key);
    check_wrapped(args.optional_text(key), key);
    check_wrapped(args.flag(key), key);
    check_wrapped(args.optional_flag(key), key);
    check_wrapped(args.u32(key), key);
    check_wrapped(args.optional_u32(key), key);
    check_wrapped(args.u64(key), key);
    check_wrapped(args.optional_u64(key), key);
    check_wrapped(args.f32(key), key);
    check_wrapped(args.texts(key), key);
    check_wrapped(args.optional_channel_number(key), key);
    check_wrapped(args.record<records::StartArgs>(key), key);
    check_wrapped(args.record<records::MicSettings>(key), key);
    check_wrapped(args.record<records::ПросьбаПоказа>(key), key);
    check_wrapped(args.record<records::Push>(key), key);
    check_wrapped(args.value(key, records::read_screen_viewer_action), key);

    auto channel = args.channel(key, "main");
    if (channel) {
      require(channel->window == "main");
    } else if (!channel.error().starts_with("invalid channel value `")) {
      check_wrapped(channel, key);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A leading "#" stands for a raw-byte body; anything else is page text.
  if (text.starts_with('#')) {
    const shell::Body body = shell::Bytes(data + 1, data + size);
    decode_all(Args(command, body));
    return 0;
  }
  if (auto channel = commands::channel_number(text)) {
    require(commands::channel_number(std::string(commands::kChannelPrefix) + std::to_string(*channel)) == channel);
  }
  auto parsed = records::parse_text(text);
  if (!parsed) return 0;
  const shell::Body body = std::move(parsed->value);
  decode_all(Args(command, body));
  return 0;
}
