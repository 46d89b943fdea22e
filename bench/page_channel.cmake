add_executable(bench_page_channel ${CMAKE_CURRENT_LIST_DIR}/page_channel.cpp)
quorin_target(bench_page_channel)
target_link_libraries(bench_page_channel PRIVATE quorin_shell_qt)
# Qt's keywords would turn App::emit into nothing.
target_compile_definitions(bench_page_channel PRIVATE QT_NO_KEYWORDS)
