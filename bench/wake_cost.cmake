pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
add_executable(bench_wake_cost ${CMAKE_CURRENT_LIST_DIR}/wake_cost.cpp)
quorin_target(bench_wake_cost)
target_link_libraries(bench_wake_cost PRIVATE quorin_native_voice_tone PkgConfig::OPUS benchmark::benchmark)
