# The yardstick page of bench/idle-cpu.sh (a Qt program, so its source lives with the Qt shell);
# not a benchmark binary of its own.
add_executable(bare_page ${CMAKE_SOURCE_DIR}/platform/shell/qt/bench/bare_page.cpp)
target_link_libraries(bare_page PRIVATE Qt6::WebEngineWidgets)
