add_executable(bench_share_glass ${CMAKE_CURRENT_LIST_DIR}/share_glass.cpp)
quorin_target(bench_share_glass)
target_link_libraries(bench_share_glass PRIVATE quorin_native_share quorin_room quorin_screen_capture quorin_capture
                      quorin_desktop quorin_shell nlohmann_json::nlohmann_json X11)
target_compile_definitions(bench_share_glass PRIVATE QUORIN_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}")
