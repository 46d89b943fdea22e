# The yardstick page of bench/idle-cpu.sh; not a benchmark binary of its own.
add_executable(bare_page bare_page.cpp)
target_link_libraries(bare_page PRIVATE Qt6::WebEngineWidgets)
