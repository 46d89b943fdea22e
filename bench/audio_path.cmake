add_executable(bench_audio_path ${CMAKE_CURRENT_LIST_DIR}/audio_path.cpp)
quorin_target(bench_audio_path)
target_link_libraries(bench_audio_path PRIVATE rtc_glue benchmark::benchmark)
