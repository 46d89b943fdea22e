add_executable(bench_video ${CMAKE_CURRENT_LIST_DIR}/video.cpp)
quorin_target(bench_video)
target_link_libraries(bench_video PRIVATE rtc_binding benchmark::benchmark)
