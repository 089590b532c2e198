# libFuzzer targets for the file readers (tests/fuzz/*_fuzz.cpp). Built only
# with clang and -DBRIND_FUZZ=ON; they run by hand, not in CI:
#   CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DBRIND_FUZZ=ON
#   cmake --build build/fuzz --target fuzz_xmesh && build/fuzz/fuzz_xmesh -max_total_time=60
option(BRIND_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(BRIND_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(WARNING "BRIND_FUZZ needs clang; the fuzz targets are not built")
  else()
    set(fuzz_flags -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
    # Each target compiles the reader it tests with the fuzzer's coverage.
    set(fuzz_platform ${CMAKE_SOURCE_DIR}/Platform/files.cpp ${CMAKE_SOURCE_DIR}/Platform/math.cpp)
    add_executable(fuzz_xmesh ${CMAKE_SOURCE_DIR}/tests/fuzz/xmesh_fuzz.cpp
                   ${CMAKE_SOURCE_DIR}/Platform/mesh/xmesh.cpp ${fuzz_platform})
    add_executable(fuzz_image ${CMAKE_SOURCE_DIR}/tests/fuzz/image_fuzz.cpp
                   ${CMAKE_SOURCE_DIR}/Platform/image.cpp ${fuzz_platform})
    target_link_libraries(fuzz_image PRIVATE PkgConfig::PNG PkgConfig::JPEG)
    foreach(t fuzz_xmesh fuzz_image)
      target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR})
      target_compile_options(${t} PRIVATE ${fuzz_flags})
      target_link_options(${t} PRIVATE ${fuzz_flags})
    endforeach()
  endif()
endif()
