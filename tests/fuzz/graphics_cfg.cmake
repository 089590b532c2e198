# libFuzzer target for the graphics.cfg reader.
# Built only with clang; it is run by hand, not by the test suite:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
#         -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIND_SANITIZE=address
#   cmake --build build/fuzz --target fuzz_graphics_cfg
#   build/fuzz/tests/fuzz_graphics_cfg -max_total_time=60
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_executable(fuzz_graphics_cfg
    ${CMAKE_CURRENT_LIST_DIR}/graphics_cfg_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/Engine/graphics/GraphicsConfig.cpp)
  target_include_directories(fuzz_graphics_cfg PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(fuzz_graphics_cfg PRIVATE brind_platform)
  target_compile_options(fuzz_graphics_cfg PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_graphics_cfg PRIVATE -fsanitize=fuzzer)
endif()
