add_executable(bench_room ${CMAKE_CURRENT_LIST_DIR}/room.cpp)
quorin_target(bench_room)
target_link_libraries(bench_room PRIVATE quorin_room quorin_room_proto quorin_native_voice_tone nlohmann_json::nlohmann_json benchmark::benchmark)
target_compile_definitions(bench_room PRIVATE QUORIN_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}")
