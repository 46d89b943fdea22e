// Feeds arbitrary bytes to every reader of the interface records: the text readers take the bytes
// as page text, the value readers take whatever JSON the bytes parse to. Any outcome is fine except
// a crash, a sanitizer report, an escaping exception, or a record that does not write back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/encoding.h"
#include "records/native_voice_args.h"
#include "records/overlay.h"
#include "records/page_events.h"
#include "records/screen_share.h"

namespace {

using namespace quorin::records;

void read_values(const Json& value) {
  (void)fits_compact_budget(value, 65536);
  (void)StartArgs::read(value);
  (void)MicSettings::read(value);
  (void)ПросьбаПоказа::read(value);
  (void)read_screen_viewer_action(value);
  if (auto push = Push::read(value)) {
    (void)quorin::overlay_host::validate_deck_cards(push->deck);
    std::string out;
    JsonWriter w(out);
    w.begin_object().key("settings");
    push->settings.display.write(w);
    w.key("voice");
    if (push->voice)
      push->voice->write(w);
    else
      w.null();
    Deck deck;
    for (const auto& incoming : push->deck) deck.cards.push_back(incoming.card);
    w.key("deck");
    deck.write(w);
    w.end_object();
    // What the host writes must always be JSON the page can parse.
    if (!parse_text(out)) __builtin_trap();
  }
  // Nested records are reachable on their own as well.
  (void)Display::read(value);
  (void)Voice::read(value);
  (void)IncomingCard::read(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  (void)Тост::read_text(text);
  (void)Запись::read_text(text);
  (void)Config::read_text(text);
  (void)read_text_payload(text);
  (void)read_bool_payload(text);
  (void)read_u64_payload(text);
  (void)read_optional_text_payload(text);
  (void)read_bytes_payload(text);
  (void)read_any_payload(text);

  // The command layer hands readers a value parsed without exceptions.
  const Json value = Json::parse(text, nullptr, false);
  if (!value.is_discarded()) read_values(value);
  if (auto parsed = parse_text(text)) read_values(parsed->value);
  return 0;
}
