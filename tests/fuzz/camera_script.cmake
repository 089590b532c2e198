# libFuzzer target for the camera-script reader.
# Built only with clang; it is run by hand, not by the test suite:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
#         -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIND_SANITIZE=address
#   cmake --build build/fuzz --target fuzz_camera_script
#   build/fuzz/tests/fuzz_camera_script -max_total_time=60
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_executable(fuzz_camera_script
    ${CMAKE_CURRENT_LIST_DIR}/camera_script_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/Engine/graphics/CameraScript.cpp
    ${CMAKE_SOURCE_DIR}/Engine/graphics/ListFileReader.cpp)
  target_include_directories(fuzz_camera_script PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(fuzz_camera_script PRIVATE brind_platform)
  target_compile_options(fuzz_camera_script PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_camera_script PRIVATE -fsanitize=fuzzer)
endif()
