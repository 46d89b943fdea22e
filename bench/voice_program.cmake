# The desktop program in a call, run by bench/voice-engines.sh; not a benchmark binary of its own.
add_executable(voice_program ${CMAKE_CURRENT_LIST_DIR}/voice_program.cpp)
quorin_target(voice_program)
target_link_libraries(voice_program PRIVATE quorin_app quorin_shell_qt quorin_asset_tables quorin_audio_devices
                      nlohmann_json::nlohmann_json Boost::headers)
target_compile_definitions(voice_program PRIVATE QUORIN_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}"
                           QUORIN_BINARY_DIR_DEFAULT="${PROJECT_BINARY_DIR}")
