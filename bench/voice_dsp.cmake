add_executable(bench_voice_dsp ${CMAKE_CURRENT_LIST_DIR}/voice_dsp.cpp)
quorin_target(bench_voice_dsp)
target_link_libraries(bench_voice_dsp PRIVATE quorin_native_dsp benchmark::benchmark)
