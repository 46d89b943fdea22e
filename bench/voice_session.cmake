add_executable(bench_voice_session ${CMAKE_CURRENT_LIST_DIR}/voice_session.cpp)
quorin_target(bench_voice_session)
target_link_libraries(bench_voice_session PRIVATE quorin_native_voice_platform nlohmann_json::nlohmann_json
                      benchmark::benchmark)
target_compile_definitions(bench_voice_session PRIVATE QUORIN_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}")
