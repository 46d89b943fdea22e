# The command layer: argument decoding (its own library, so the fuzzing build can take it alone),
# the reply paths on the shared asynchronous runtime, and the dispatch of commands to their arms.
quorin_library(quorin_command_args
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/commands/args.cpp
  DEPS quorin_records)

quorin_library(quorin_commands
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/commands/dispatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/commands/log_folder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/commands/reply.cpp
    ${CMAKE_CURRENT_LIST_DIR}/commands/runtime.cpp
  DEPS quorin_command_args quorin_shell quorin_records Boost::headers Threads::Threads)
