add_executable(bench_voice_call ${CMAKE_CURRENT_LIST_DIR}/voice_call.cpp)
quorin_target(bench_voice_call)
target_link_libraries(bench_voice_call PRIVATE quorin_native_voice_platform nlohmann_json::nlohmann_json
                      benchmark::benchmark)
target_compile_definitions(bench_voice_call PRIVATE QUORIN_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}")
