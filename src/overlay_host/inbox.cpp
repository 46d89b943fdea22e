/*
 * Checks snapshots against fixed bounds and keeps the newest one in a single slot, next to the
 * session it belongs to. The bounds check and the lower-casing touch no shared state; take_in
 * locks the inbox itself, while retire_current relies on its caller's lock. take_in does not look
 * at the bounds, so snapshot_in_bounds has to pass first. A session that gives way to another is
 * put on the retired list, and its pushes are refused for as long as it stays there.
 */
#include "src/overlay_host/inbox.h"

#include <algorithm>
#include <cmath>

#include "src/games/process_identity.h"

namespace quorin::overlay_host {

namespace {

constexpr std::size_t kMaxOwnerBytes = 128;
constexpr std::size_t kMaxWatchEntries = 1024;
constexpr std::size_t kMaxWatchBytes = 256;
constexpr std::size_t kMaxCards = 3;
constexpr std::size_t kMaxChannelIdBytes = 128;
constexpr std::size_t kMaxNameBytes = 384;
constexpr std::size_t kMaxUserIdBytes = 128;
constexpr std::size_t kMaxSpeakingRows = 4;
constexpr std::uint8_t kMaxCount = 99;

// The row limit follows the display mode: with onlySpeaking at most 4 members, each of them
// speaking; otherwise settings.maxRows, which snapshot_in_bounds has by then held to 3 to 16.
bool voice_in_bounds(const records::Voice& voice, const records::Settings& settings) {
  const bool only_speaking = settings.display.onlySpeaking;
  if (voice.channelId.empty() || voice.channelId.size() > kMaxChannelIdBytes) return false;
  if (voice.channel.size() > kMaxNameBytes) return false;
  if (voice.members.size() > (only_speaking ? kMaxSpeakingRows : settings.maxRows)) return false;
  return std::ranges::all_of(voice.members, [&](const records::Member& m) {
    return (!only_speaking || m.speaking) && m.name.size() <= kMaxNameBytes && m.userId.size() <= kMaxUserIdBytes &&
           is_valid_avatar(m.avatar);
  });
}

void retire(Inbox& inbox, const records::OverlaySession& session) {
  if (inbox.retired.size() >= kRetiredSessions) inbox.retired.pop_front();
  inbox.retired.push_back(session);
}

}  // namespace

bool snapshot_in_bounds(const records::Push& push) {
  const auto& settings = push.settings;
  const auto& display = settings.display;
  if (push.seq == 0 || !std::isfinite(push.session.first) || push.count > kMaxCount) return false;
  // Owner and enabled go together: one without the other is refused.
  if (settings.owner.has_value() != push.enabled) return false;
  if (settings.owner && (settings.owner->empty() || settings.owner->size() > kMaxOwnerBytes)) return false;
  if (settings.watch.size() > kMaxWatchEntries) return false;
  if (std::ranges::any_of(settings.watch, [](const std::string& exe) { return exe.size() > kMaxWatchBytes; }))
    return false;
  // NaN fails both comparisons.
  if (!(display.opacity >= 0.4F && display.opacity <= 1.0F)) return false;
  if (display.onlySpeaking ? settings.maxRows != 0 : settings.maxRows < 3 || settings.maxRows > 16) return false;
  if (push.deck.size() > kMaxCards || !validate_deck_cards(push.deck)) return false;
  return !push.voice || voice_in_bounds(*push.voice, settings);
}

std::set<std::string> lower_cased(const std::set<std::string>& watch) {
  std::set<std::string> out;
  for (const auto& exe : watch) out.insert(games::lower_case(exe));
  return out;
}

Intake take_in(Inbox& inbox, records::Push push, Instant now) {
  std::lock_guard lock(inbox.mutex);
  if (inbox.closed || std::ranges::find(inbox.retired, push.session) != inbox.retired.end()) return {};
  if (inbox.meta && inbox.meta->session == push.session) {
    // A repeated or older seq is accepted but changes nothing: with 7 stored, a push with 7 or 6
    // leaves the slot as it is.
    if (push.seq <= inbox.meta->seq) return {true, false};
  } else if (inbox.meta) {
    retire(inbox, inbox.meta->session);
  }
  inbox.meta = SessionMeta{push.session, push.seq, now};
  // Must be read before the slot is filled: a push that replaces a waiting snapshot needs no
  // second wake-up.
  const bool was_empty = !inbox.pending;
  inbox.pending = std::move(push);
  return {true, was_empty};
}

void retire_current(Inbox& inbox) {
  if (inbox.meta) retire(inbox, inbox.meta->session);
  inbox.meta.reset();
  inbox.pending.reset();
}

}  // namespace quorin::overlay_host
