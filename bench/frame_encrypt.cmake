add_executable(bench_frame_encrypt ${CMAKE_CURRENT_LIST_DIR}/frame_encrypt.cpp)
quorin_target(bench_frame_encrypt)
target_link_libraries(bench_frame_encrypt PRIVATE rtc_glue benchmark::benchmark)
