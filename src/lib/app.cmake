# The shell's own frame: start-up, setup hook, windows, tray, page listeners and the resets of
# the native services.
find_package(PNG REQUIRED)
# The system's idle time comes from the X screensaver extension.
pkg_check_modules(QUORIN_XSS REQUIRED IMPORTED_TARGET xscrnsaver x11)

quorin_library(quorin_app
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app_paths.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browser_args.cpp
    ${CMAKE_CURRENT_LIST_DIR}/idle_source.cpp
    ${CMAKE_CURRENT_LIST_DIR}/idle_watch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/invoke_chain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log.cpp
    ${CMAKE_CURRENT_LIST_DIR}/login_adapter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/login_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/login_flow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/login_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_page_reset.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/navigation_guard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/page_listeners.cpp
    ${CMAKE_CURRENT_LIST_DIR}/page_ready_watchdog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/png.cpp
    ${CMAKE_CURRENT_LIST_DIR}/session_events.cpp
    ${CMAKE_CURRENT_LIST_DIR}/session_store.cpp
    ${CMAKE_CURRENT_LIST_DIR}/session_vault.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setup_app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stand_in_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tray_menu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/webview_handlers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/webview_page_mute.cpp
    ${CMAKE_CURRENT_LIST_DIR}/webview_permissions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_front.cpp
    ${PROJECT_SOURCE_DIR}/src/native_share/reset.cpp
    ${PROJECT_SOURCE_DIR}/src/native_voice/glue.cpp
    ${PROJECT_SOURCE_DIR}/src/overlay_host/host.cpp
    ${PROJECT_SOURCE_DIR}/src/screen_capture/reset.cpp
  DEPS quorin_commands quorin_shell quorin_config quorin_assets quorin_records quorin_secure_store OpenSSL::Crypto PkgConfig::QUORIN_XSS spdlog::spdlog PNG::PNG Threads::Threads)
quorin_embed(quorin_app quorin_tray_speaking ${CMAKE_CURRENT_LIST_DIR}/tray/speaking.png)
quorin_embed(quorin_app quorin_tray_unread ${CMAKE_CURRENT_LIST_DIR}/tray/unread.png)
quorin_embed(quorin_app quorin_tray_unread_speaking ${CMAKE_CURRENT_LIST_DIR}/tray/unread_speaking.png)

add_executable(quorin ${PROJECT_SOURCE_DIR}/src/main.cpp)
quorin_target(quorin)
target_link_libraries(quorin PRIVATE quorin_app quorin_shell_qt quorin_asset_tables)
set_target_properties(quorin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
