# The arenas' models and textures (see tools/levelgen/levelgen.cpp). The walls
# are built from the level data files, so a changed level remakes its models;
# the colours come from the arena looks file, which the course pictures share.
find_package(ZLIB REQUIRED)
add_executable(brind_levelgen ${CMAKE_SOURCE_DIR}/tools/levelgen/levelgen.cpp)
target_link_libraries(brind_levelgen PRIVATE ZLIB::ZLIB)
set(BRIND_LEVEL_NAMES world_space euclidean_space affine_space brindlemoor)
set(BRIND_LEVEL_OUTPUTS)
set(BRIND_ARENA_LOOKS ${CMAKE_SOURCE_DIR}/tools/levelgen/arena_looks.txt)
set(BRIND_LEVEL_SOURCES)
foreach(level ${BRIND_LEVEL_NAMES})
  list(APPEND BRIND_LEVEL_SOURCES ${CMAKE_SOURCE_DIR}/assets/Data/${level}.txt)
  foreach(model arena sky stars clouds horizon)
    list(APPEND BRIND_LEVEL_OUTPUTS ${BRIND_RUN_DIR}/Models/${model}_${level}.x)
  endforeach()
  foreach(picture floor sky stars clouds horizon)
    list(APPEND BRIND_LEVEL_OUTPUTS ${BRIND_RUN_DIR}/ModelTextures/base_${picture}_${level}.png)
  endforeach()
endforeach()
add_custom_command(
  OUTPUT ${BRIND_LEVEL_OUTPUTS}
  COMMAND brind_levelgen ${CMAKE_SOURCE_DIR}/assets ${BRIND_ARENA_LOOKS} ${BRIND_RUN_DIR}
  DEPENDS brind_levelgen ${BRIND_LEVEL_SOURCES} ${BRIND_ARENA_LOOKS}
  COMMENT "Generating the arenas' models and textures")
add_custom_target(brind_levels DEPENDS ${BRIND_LEVEL_OUTPUTS})
add_dependencies(stage_assets brind_levels)
