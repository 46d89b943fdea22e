#pragma once
// Clicks that reach the program from outside its own notices: the program's desktop entry is
// stamped with its activator class id, and the method "ActivateToast(s)" on a bus name made from
// the identifier decodes a launch argument into a click. Only the release and the test
// identifiers have an activator.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/shell/notifications.h"
#include "records/page_events.h"

namespace quorin::toasts {

inline constexpr std::string_view release_class_id = "{B52F6B5A-0C13-4317-AE1E-644AE1C3D7B5}";
inline constexpr std::string_view test_class_id = "{1D550C9D-0FB5-4924-9190-EE9FEFF73920}";
// The desktop entry's keys that tie it to the program and name its activator.
inline constexpr std::string_view app_id_key = "X-AppUserModel-ID";
inline constexpr std::string_view class_id_key = "X-AppUserModel-ToastActivatorCLSID";

// The class id of `identifier`: the release identifier's, or the test identifier's (the release
// one followed by ".test"); none for any other.
std::optional<std::string_view> activator_class_id(std::string_view identifier, std::string_view release_identifier);
// The bus name the activator owns.
std::string activator_name(const std::string& identifier);

// The desktop entry that now carries the class id, none when no entry qualifies, or the failure
// of the write. Searched: `data_home`/applications and its immediate folders, entries named like
// the product first; qualifying: an Exec target that is the executable and the app id key equal
// to `app_id`. No entry is ever made.
std::expected<std::optional<std::filesystem::path>, std::string> ensure_toast_entry(
    const std::filesystem::path& data_home, const std::string& app_id, const std::string& product_name,
    std::string_view class_id, const std::filesystem::path& executable);

using ClickCallback = std::function<void(std::optional<records::ToastClick>)>;

struct ActivatorInput {
  std::string identifier;
  std::string release_identifier;
  std::string product_name;
  std::filesystem::path executable;
  std::filesystem::path data_home;
  shell::Notifications* service = nullptr;  // lives as long as the process
  ClickCallback on_click;
};

// The thread "toast-activator"; it ends once the entry is stamped and the method served, and is
// joined when its holder goes, so that it never calls into a shell that has gone.
struct Activator {
  std::jthread thread;
};

// Starts the activator for a known identifier (none for another); the only failure is a thread
// that cannot start.
std::expected<std::shared_ptr<Activator>, std::string> start_activator(ActivatorInput input);
// Stamps the entry, then serves the method; logs what became of both.
void activator_thread_main(ActivatorInput input, std::string_view class_id);

}  // namespace quorin::toasts
