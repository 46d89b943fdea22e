#include "src/toasts/record.h"

#include "src/toasts/launch.h"
#include "src/toasts/text.h"

namespace quorin::toasts {

ToastRecord toast_record(const records::Тост& toast, bool body_markup, const std::string& app_id) {
  const auto body = truncate_text(toast.body, body_limit);
  return {toast_tag(toast.tag, toast.id),
          {.summary = plain_text(truncate_text(toast.title, title_limit)),
           .body = body_markup ? escape_xml(body) : plain_text(body),
           .actions = {std::string(default_action), std::string(default_action_label)},
           .suppress_sound = toast.silent,
           .desktop_entry = app_id},
          launch_argument(click_record(toast))};
}

}  // namespace quorin::toasts
