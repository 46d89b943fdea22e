add_executable(bench_update_download update_download.cpp)
quorin_target(bench_update_download)
target_link_libraries(bench_update_download PRIVATE quorin_updater Boost::headers OpenSSL::SSL OpenSSL::Crypto
  Threads::Threads)
