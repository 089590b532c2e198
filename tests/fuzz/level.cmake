# libFuzzer target for the level reader.
# Built only with clang; it is run by hand, not by the test suite:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
#         -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIND_SANITIZE=address
#   cmake --build build/fuzz --target fuzz_level
#   build/fuzz/tests/fuzz_level -max_total_time=60 $PWD/corpus   (an absolute corpus path)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # The reader and the grid it fills carry the fuzzer's coverage; the rest of
  # the game only satisfies the loader's links to the worlds.
  add_executable(fuzz_level
    ${CMAKE_CURRENT_LIST_DIR}/level_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/Game/data/LevelLoader.cpp
    ${CMAKE_SOURCE_DIR}/Game/data/TagReader.cpp
    ${CMAKE_SOURCE_DIR}/Game/world/Grid.cpp)
  target_include_directories(fuzz_level PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(fuzz_level PRIVATE -Wl,--start-group brind_frontend brind_game -Wl,--end-group)
  target_compile_options(fuzz_level PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_level PRIVATE -fsanitize=fuzzer)
endif()
