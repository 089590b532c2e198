# libFuzzer target for the lights-file reader.
# Built only with clang; it is run by hand, not by the test suite:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
#         -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIND_SANITIZE=address
#   cmake --build build/fuzz --target fuzz_lights
#   build/fuzz/tests/fuzz_lights -max_total_time=60
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # The reader and the line reader under it carry the fuzzer's coverage.
  add_executable(fuzz_lights
    ${CMAKE_CURRENT_LIST_DIR}/lights_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/Engine/graphics/Lights.cpp
    ${CMAKE_SOURCE_DIR}/Engine/util/ReadLine.cpp)
  target_include_directories(fuzz_lights PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(fuzz_lights PRIVATE brind_platform)
  target_compile_options(fuzz_lights PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_lights PRIVATE -fsanitize=fuzzer)
endif()
