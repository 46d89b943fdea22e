# The embedded asset store: the runtime lookup and the tables generated from the web build.
quorin_library(quorin_assets
  SOURCES asset_store.cpp siphash.cpp asset_resolver.cpp model_asset.cpp
  DEPS PkgConfig::BROTLI spdlog::spdlog nlohmann_json::nlohmann_json)

set(asset_tables_dir ${CMAKE_CURRENT_BINARY_DIR}/asset_tables)
set(asset_tables_outputs
  ${asset_tables_dir}/asset_tables.cpp
  ${asset_tables_dir}/asset_data.S
  ${asset_tables_dir}/asset_data.bin)
add_custom_command(
  OUTPUT ${asset_tables_outputs}
  COMMAND quorin_asset_gen ${QUORIN_WEB_OUT} ${asset_tables_dir}
  DEPENDS ${QUORIN_WEB_STAMP} web_build quorin_asset_gen
  COMMENT "Generating the asset store from ${QUORIN_WEB_OUT}"
  VERBATIM)
set_source_files_properties(${asset_tables_dir}/asset_data.S PROPERTIES
  OBJECT_DEPENDS ${asset_tables_dir}/asset_data.bin)

# Generated code: not held to our warning rules, but it needs the project's include root.
add_library(quorin_asset_tables STATIC ${asset_tables_dir}/asset_tables.cpp ${asset_tables_dir}/asset_data.S)
target_include_directories(quorin_asset_tables PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(quorin_asset_tables PUBLIC quorin_assets)
