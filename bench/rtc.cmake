add_executable(bench_rtc ${CMAKE_CURRENT_LIST_DIR}/rtc.cpp)
quorin_target(bench_rtc)
target_link_libraries(bench_rtc PRIVATE rtc_binding quorin_native_voice_tone nlohmann_json::nlohmann_json benchmark::benchmark)
