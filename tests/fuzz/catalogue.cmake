# libFuzzer target for the tagged catalogue reader (parts, characters, levels).
# Built only with clang; it is run by hand, not by the test suite:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
#         -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIND_SANITIZE=address
#   cmake --build build/fuzz --target fuzz_catalogue
#   build/fuzz/tests/fuzz_catalogue -max_total_time=60
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # The readers are compiled into the target itself so that they carry the
  # fuzzer's coverage instrumentation.
  add_executable(fuzz_catalogue
    ${CMAKE_CURRENT_LIST_DIR}/catalogue_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/Game/data/TagReader.cpp
    ${CMAKE_SOURCE_DIR}/Game/data/PartsData.cpp
    ${CMAKE_SOURCE_DIR}/Game/data/CharacterList.cpp
    ${CMAKE_SOURCE_DIR}/Game/data/LevelList.cpp)
  target_include_directories(fuzz_catalogue PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(fuzz_catalogue PRIVATE brind_platform)
  target_compile_options(fuzz_catalogue PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_catalogue PRIVATE -fsanitize=fuzzer)
endif()
