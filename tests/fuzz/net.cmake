# libFuzzer target for the transport's frame assembler and datagram reader.
# Built only with clang; it is run by hand, not by the test suite:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
#         -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIND_SANITIZE=address
#   cmake --build build/fuzz --target fuzz_net_framing
#   build/fuzz/tests/fuzz_net_framing -max_total_time=60
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # The readers are compiled into the target itself so that they carry the
  # fuzzer's coverage instrumentation.
  add_executable(fuzz_net_framing
    ${CMAKE_CURRENT_LIST_DIR}/net_framing_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/Network/Framing.cpp
    ${CMAKE_SOURCE_DIR}/Network/MessageQueue.cpp)
  target_include_directories(fuzz_net_framing PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(fuzz_net_framing PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_net_framing PRIVATE -fsanitize=fuzzer)
endif()
