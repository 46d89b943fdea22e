# Shared build rules of the native half.

# Our own code builds with every warning as an error; third-party headers come in as system headers.
function(quorin_target target)
  # g++ 12 reports -Wrestrict inside libstdc++'s string code when optimising (a compiler fault,
  # not ours), so that one warning stays off.
  # In a unity batch a source's file-local types are no longer in the main file, which
  # -Wsubobject-linkage then takes for types of a header.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wno-missing-field-initializers $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
    $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage> -Werror)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  # Most of a source's compile time is parsing the same heavy headers (asio, libwebrtc, Qt,
  # GoogleTest): compiling a target's sources in batches parses them once per batch.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
endfunction()

# A library of ours: quorin_library(name [SOURCES ...] [DEPS ...]); a folder of headers only
# gives no SOURCES and becomes an interface library.
function(quorin_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  quorin_target(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One GoogleTest binary per subsystem: quorin_test(name SOURCES ... [DEPS ...] [LABELS ...]).
function(quorin_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  quorin_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 600
    ENVIRONMENT "QUORIN_SOURCE_DIR=${PROJECT_SOURCE_DIR};QUORIN_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# Runs the web build into ${PROJECT_BINARY_DIR}/web whenever a web source changes.
function(quorin_web_build)
  set(web ${PROJECT_SOURCE_DIR}/web)
  file(GLOB_RECURSE web_sources CONFIGURE_DEPENDS
    ${web}/src/* ${web}/df/* ${web}/public/* ${web}/*.html ${web}/*.ts ${web}/package.json ${web}/package-lock.json)
  list(FILTER web_sources EXCLUDE REGEX "\\.test\\.tsx?$")
  set(stamp ${PROJECT_BINARY_DIR}/web.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E env QUORIN_WEB_OUT=${PROJECT_BINARY_DIR}/web npm run --silent build
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    WORKING_DIRECTORY ${web}
    DEPENDS ${web_sources}
    COMMENT "Building the web client into ${PROJECT_BINARY_DIR}/web"
    VERBATIM)
  add_custom_target(web_build DEPENDS ${stamp})
  set(QUORIN_WEB_OUT ${PROJECT_BINARY_DIR}/web PARENT_SCOPE)
  set(QUORIN_WEB_STAMP ${stamp} PARENT_SCOPE)
endfunction()

# Compiles a file into a target as the symbols <symbol> and <symbol>_end (assembler .incbin keeps
# big data away from the C++ compiler).
function(quorin_embed target symbol file)
  set(asm ${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.S)
  file(WRITE ${asm}
    "    .section .rodata\n    .global ${symbol}\n    .global ${symbol}_end\n    .balign 16\n"
    "${symbol}:\n    .incbin \"${file}\"\n${symbol}_end:\n    .byte 0\n"
    "    .section .note.GNU-stack,\"\",@progbits\n")
  set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${file})
  target_sources(${target} PRIVATE ${asm})
endfunction()
