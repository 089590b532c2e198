# Content generators: each writes its files into the run folder and is hooked
# on stage_assets, so every build (and every test) finds the content there.

# Vehicles, menu models, their textures, the cursor and the smog particle
# (see tools/modelgen/make_models.py).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(BRIND_MODEL_SCRIPT ${CMAKE_SOURCE_DIR}/tools/modelgen/make_models.py)
set(BRIND_MODEL_OUTPUTS
  ${BRIND_RUN_DIR}/Models/Logo.x ${BRIND_RUN_DIR}/Models/YouWin.x ${BRIND_RUN_DIR}/Models/YouLose.x
  ${BRIND_RUN_DIR}/Models/engine.x ${BRIND_RUN_DIR}/Models/neon.x ${BRIND_RUN_DIR}/Models/flux.x
  ${BRIND_RUN_DIR}/ModelTextures/base_gold.png ${BRIND_RUN_DIR}/ModelTextures/base_chrome.png
  ${BRIND_RUN_DIR}/MenuTextures/cursor.png ${BRIND_RUN_DIR}/InterfaceTextures/Smog.png)
foreach(i RANGE 10)
  list(APPEND BRIND_MODEL_OUTPUTS ${BRIND_RUN_DIR}/Models/chassis${i}.x
       ${BRIND_RUN_DIR}/ModelTextures/base_chassis${i}.png)
endforeach()
add_custom_command(
  OUTPUT ${BRIND_MODEL_OUTPUTS}
  COMMAND ${Python3_EXECUTABLE} ${BRIND_MODEL_SCRIPT} ${BRIND_RUN_DIR}
  DEPENDS ${BRIND_MODEL_SCRIPT}
  COMMENT "Generating the vehicles, menu models and their textures")
add_custom_target(brind_models DEPENDS ${BRIND_MODEL_OUTPUTS})
add_dependencies(stage_assets brind_models)
