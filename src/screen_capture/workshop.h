#pragma once
// The thumbnail workshop: the thread "quoval-preview-shop" that keeps one grabber per source open
// between the picker's requests and answers each with the pictures it finished in time. The caller
// waits at most 1.5 s; the workshop answers before that with what is done, opening no new grabber
// once the time left would not cover a first frame, so the rest come with the next request. Five
// seconds without a request close every grabber; a request closes the grabbers of the sources it
// does not name. Dropping the handle stops the thread and waits for it.
#include <cstdint>
#include <expected>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "src/screen_capture/platform.h"
#include "src/screen_capture/thumbnail.h"

namespace quorin::screen_capture {

inline constexpr char kWorkshopThreadName[] = "quoval-preview-shop";
inline constexpr char kCaptureUnsupported[] = "эта Windows не умеет захват экрана (нужна 1903 и выше)";
inline constexpr char kWorkshopSilent[] = "мастерская не доложила о запуске";
inline constexpr auto kShotsWait = std::chrono::milliseconds(1500);
inline constexpr auto kWorkshopIdle = std::chrono::seconds(5);

struct WorkshopMailbox;

class Workshop {
 public:
  Workshop(std::shared_ptr<WorkshopMailbox> mailbox, std::thread thread);
  ~Workshop();
  Workshop(const Workshop&) = delete;
  Workshop& operator=(const Workshop&) = delete;

  // The thread has ended (a crash inside it ends it too).
  bool ended() const;
  WorkshopMailbox& mailbox() { return *mailbox_; }

 private:
  std::shared_ptr<WorkshopMailbox> mailbox_;
  std::thread thread_;
};

std::expected<std::unique_ptr<Workshop>, std::string> start_workshop(std::shared_ptr<Platform> platform);

// The pictures of `ids` that were ready in time, in request order; empty when the workshop is gone
// or did not answer within 1.5 s.
std::vector<Thumbnail> request_shots(Workshop& workshop, const std::vector<std::string>& ids, std::uint32_t max_side);

// Hands the pictures' storage back once they are sent on: the next refresh writes its pictures over
// it instead of faulting in and clearing a few megabytes of fresh memory every time. Kept until the
// workshop idles.
void return_shots(Workshop& workshop, std::vector<Thumbnail> shots);

}  // namespace quorin::screen_capture
