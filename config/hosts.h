#pragma once
// Deployment host names, by role. Everything that names a host of the service or of an outside
// service the pages use (policy, updater, login origins, navigation guards) takes it from here.
#include <string_view>

namespace quorin::config::hosts {

// The service.
inline constexpr std::string_view web_host = "quoval.ru";
inline constexpr std::string_view cdn_host = "cdn.quoval.ru";
inline constexpr std::string_view second_web_host = "quoval.app";
inline constexpr std::string_view media_host_1 = "media1.quoval.ru";
inline constexpr std::string_view media_host_2 = "media2.quoval.ru";
// The regional media hosts that native voice joins besides the two above.
inline constexpr std::string_view media_host_msk_1 = "media-msk-1.quoval.ru";
inline constexpr std::string_view media_host_msk_2 = "media-msk-2.quoval.ru";
inline constexpr std::string_view media_host_fi_1 = "media-fi-1.quoval.ru";
inline constexpr std::string_view media_host_fi_2 = "media-fi-2.quoval.ru";
inline constexpr std::string_view achievements_api_host = "achievements.quoval.ru";

// The GIF service, reached through the service's own GIF front.
inline constexpr std::string_view gif_api_host = "gif.quoval.ru";
inline constexpr std::string_view gif_static_host_1 = "gif-media1.quoval.ru";
inline constexpr std::string_view gif_static_host_2 = "gif-media2.quoval.ru";
inline constexpr std::string_view gif_static_host_3 = "gif-media3.quoval.ru";

// The game platform: sign-in and game art.
inline constexpr std::string_view game_store_image_domain = "steamstatic.com";
inline constexpr std::string_view game_store_host = "store.steampowered.com";
inline constexpr std::string_view game_community_host = "steamcommunity.com";

}  // namespace quorin::config::hosts
