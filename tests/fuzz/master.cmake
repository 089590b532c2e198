# libFuzzer target for the master server's list reply parser.
# Built only with clang; it is run by hand, not by the test suite:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
#         -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIND_SANITIZE=address
#   cmake --build build/fuzz --target fuzz_master_list
#   build/fuzz/tests/fuzz_master_list -max_total_time=60
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_executable(fuzz_master_list
    ${CMAKE_CURRENT_LIST_DIR}/master_list_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/Network/MasterServer.cpp
    ${CMAKE_SOURCE_DIR}/Platform/net.cpp)
  target_include_directories(fuzz_master_list PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(fuzz_master_list PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_master_list PRIVATE -fsanitize=fuzzer)
endif()
