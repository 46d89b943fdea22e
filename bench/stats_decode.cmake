add_executable(bench_stats_decode ${CMAKE_CURRENT_LIST_DIR}/stats_decode.cpp)
quorin_target(bench_stats_decode)
target_link_libraries(bench_stats_decode PRIVATE rtc_binding quorin_native_voice_tone nlohmann_json::nlohmann_json
  benchmark::benchmark)
