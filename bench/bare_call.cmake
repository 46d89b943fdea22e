# libwebrtc alone in a processed call, the baseline bench/voice-call.sh runs beside bench_voice_call.
find_package(tg_owt REQUIRED)
add_executable(bench_bare_call ${CMAKE_CURRENT_LIST_DIR}/bare_call.cpp)
quorin_target(bench_bare_call)
target_link_libraries(bench_bare_call PRIVATE tg_owt::tg_owt quorin_native_voice_tone benchmark::benchmark)
target_compile_definitions(bench_bare_call PRIVATE DCHECK_ALWAYS_ON)
