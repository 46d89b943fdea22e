#include <algorithm>

#include "src/overlay_host/state.h"

namespace quorin::overlay_host {

namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kCallCardMs = 25'000;
constexpr std::uint64_t kOtherCardMs = 6'000;

bool fresh(const std::optional<SessionMeta>& meta, Instant now) { return meta && now - meta->received < kFreshFor; }

}  // namespace

bool voice_shows(const records::Voice& voice) {
  return !voice.members.empty() || voice.selfState || voice.link == records::Link::lost;
}

records::Settings empty_settings() {
  records::Settings settings;
  settings.display = {false, 0.0F, records::Anchor::bc, records::Anchor::bc, records::Theme::ash};
  return settings;
}

Applied apply_inbox(OverlayHost& host, const records::Push& push, const std::optional<SessionMeta>& meta, Instant now) {
  Applied out;
  out.reset =
      (host.meta && (!meta || meta->session != host.meta->session)) || host.settings.owner != push.settings.owner;
  if (out.reset) {
    host.cards.clear();
    host.deadlines = {};
  }
  const Instant base = meta ? meta->received : now;
  auto old_deadlines = std::move(host.deadlines);
  host.deadlines = {};
  std::vector<records::Card> kept;
  for (const auto& incoming : push.deck) {
    const auto& card = incoming.card;
    if (host.deadlines.contains(card.id)) continue;
    const std::uint64_t cap = card.kind == records::CardKind::call ? kCallCardMs : kOtherCardMs;
    Instant deadline = base + std::chrono::milliseconds(std::min(incoming.remainingMs, cap));
    // Sending a card again never lengthens its display.
    if (auto old = old_deadlines.find(card.id); old != old_deadlines.end()) {
      deadline = std::min(deadline, old->second);
      old_deadlines.erase(old);
    }
    host.deadlines.emplace(card.id, deadline);
    if (deadline > now) kept.push_back(card);
  }
  const bool card_gone = std::ranges::any_of(host.cards, [&](const records::Card& held) {
    return std::ranges::none_of(kept, [&](const records::Card& k) { return k.id == held.id; });
  });
  host.cards = std::move(kept);

  const auto& display = push.settings.display;
  const bool same_voice = !host.voice || (push.voice && push.voice->channelId == host.voice->channelId);
  out.significant = out.reset || !host.enabled || !fresh(host.meta, now) || card_gone || push.count < host.count ||
                    display.onlySpeaking != host.settings.display.onlySpeaking ||
                    push.settings.maxRows != host.settings.maxRows || !same_voice;

  host.meta = meta;
  host.enabled = push.enabled;
  host.settings = push.settings;
  host.voice = push.voice;
  host.count = push.count;
  return out;
}

bool drop_stale_entries(OverlayHost& host, Instant now) {
  // Expiry removes cards, never deadline entries: a card sent again keeps its first deadline.
  return std::erase_if(host.cards, [&](const records::Card& card) {
           auto found = host.deadlines.find(card.id);
           return found == host.deadlines.end() || found->second <= now;
         }) > 0;
}

bool has_content(const OverlayHost& host, Instant now) {
  if (!host.enabled || !fresh(host.meta, now) || !host.settings.owner || host.settings.watch.empty()) return false;
  return (host.voice && voice_shows(*host.voice)) || !host.cards.empty() || host.count > 0;
}

}  // namespace quorin::overlay_host
