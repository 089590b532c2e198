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
  DEPENDS ${BRIND_MODEL_SCRIPT} ${CMAKE_SOURCE_DIR}/tools/common/pngwrite.py
  COMMENT "Generating the vehicles, menu models and their textures")
add_custom_target(brind_models DEPENDS ${BRIND_MODEL_OUTPUTS})
add_dependencies(stage_assets brind_models)

# The game's sounds and music (see tools/soundgen/soundgen.cpp).
add_executable(brind_soundgen
  ${CMAKE_SOURCE_DIR}/tools/soundgen/soundgen.cpp
  ${CMAKE_SOURCE_DIR}/tools/soundgen/ItWriter.cpp
  ${CMAKE_SOURCE_DIR}/tools/soundgen/Music.cpp)
target_link_libraries(brind_soundgen PRIVATE PkgConfig::SNDFILE PkgConfig::LIBXMP)
set(BRIND_SOUND_FILES
  engine1.ogg engine2.ogg engine3.ogg engine4.ogg engine5.ogg engine6.ogg engine7.ogg engine8.ogg
  engine.wav button.wav lightbeep1.wav lightbeep2.wav warning.ogg fanfare.wav boo.wav
  playerhit2d.ogg playerhit3d.ogg death2d.ogg death3d.ogg
  groove.it ung.it laser_an.it focus4.it drowning.it beat_pimping.ogg brindlemoor.ogg)
list(TRANSFORM BRIND_SOUND_FILES PREPEND ${BRIND_RUN_DIR}/sounds/ OUTPUT_VARIABLE BRIND_SOUND_OUTPUTS)
add_custom_command(
  OUTPUT ${BRIND_SOUND_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BRIND_RUN_DIR}/sounds
  COMMAND brind_soundgen ${BRIND_RUN_DIR}/sounds
  DEPENDS brind_soundgen
  COMMENT "Generating the game's sounds and music")
add_custom_target(brind_sounds DEPENDS ${BRIND_SOUND_OUTPUTS})
add_dependencies(stage_assets brind_sounds)

# The arenas (see cmake/Levels.cmake).
include(cmake/Levels.cmake)

# The race HUD: round-clock plate, gauges, countdown lamps and the scoreboard
# panel (see tools/hudgen/make_hud.py).
set(BRIND_HUD_SCRIPT ${CMAKE_SOURCE_DIR}/tools/hudgen/make_hud.py)
set(BRIND_HUD_FILES timer.png BK.png light0.png light1.png light2.png light3.png)
foreach(i RANGE 1 13)
  list(APPEND BRIND_HUD_FILES h${i}.png s${i}.png)
endforeach()
foreach(i 01 02 03 04 05 06 07 08 09 10 11)
  list(APPEND BRIND_HUD_FILES ${i}.png)
endforeach()
list(TRANSFORM BRIND_HUD_FILES PREPEND ${BRIND_RUN_DIR}/InterfaceTextures/ OUTPUT_VARIABLE BRIND_HUD_OUTPUTS)
add_custom_command(
  OUTPUT ${BRIND_HUD_OUTPUTS}
  COMMAND ${Python3_EXECUTABLE} ${BRIND_HUD_SCRIPT} ${BRIND_RUN_DIR}
  DEPENDS ${BRIND_HUD_SCRIPT} ${CMAKE_SOURCE_DIR}/tools/common/pngwrite.py
  COMMENT "Generating the race HUD's pictures")
add_custom_target(brind_hud_pictures DEPENDS ${BRIND_HUD_OUTPUTS})
add_dependencies(stage_assets brind_hud_pictures)

# The picture shown while a game connects and loads (see tools/splashgen/make_splash.py).
set(BRIND_SPLASH_SCRIPT ${CMAKE_SOURCE_DIR}/tools/splashgen/make_splash.py)
add_custom_command(
  OUTPUT ${BRIND_RUN_DIR}/InterfaceTextures/splash.png
  COMMAND ${Python3_EXECUTABLE} ${BRIND_SPLASH_SCRIPT} ${BRIND_RUN_DIR}
  DEPENDS ${BRIND_SPLASH_SCRIPT} ${CMAKE_SOURCE_DIR}/tools/common/pngwrite.py
  COMMENT "Generating the connecting screen's picture")
add_custom_target(brind_splash DEPENDS ${BRIND_RUN_DIR}/InterfaceTextures/splash.png)
add_dependencies(stage_assets brind_splash)

# The menus' pictures (see tools/menutex/make_menu_textures.py).
set(BRIND_MENUTEX_SCRIPT ${CMAKE_SOURCE_DIR}/tools/menutex/make_menu_textures.py)
set(BRIND_MENUTEX_OUTPUTS)
foreach(name Button ButtonH Panel Backdrop Banner Clear)
  list(APPEND BRIND_MENUTEX_OUTPUTS ${BRIND_RUN_DIR}/MenuTextures/${name}.png)
endforeach()
add_custom_command(
  OUTPUT ${BRIND_MENUTEX_OUTPUTS}
  COMMAND ${Python3_EXECUTABLE} ${BRIND_MENUTEX_SCRIPT} ${BRIND_RUN_DIR}
  DEPENDS ${BRIND_MENUTEX_SCRIPT} ${CMAKE_SOURCE_DIR}/tools/common/pngwrite.py
  COMMENT "Drawing the menu pictures")
add_custom_target(brind_menu_textures DEPENDS ${BRIND_MENUTEX_OUTPUTS})
add_dependencies(stage_assets brind_menu_textures)

# The garage's part icons and panel faces (see tools/garagegen/make_garage_icons.py).
set(BRIND_GARAGE_SCRIPT ${CMAKE_SOURCE_DIR}/tools/garagegen/make_garage_icons.py)
set(BRIND_GARAGE_ICONS trans.png garage_panel.png garage_slot.png garage_button.png garage_box.png
    garage_bar.png garage_pip.png)
foreach(i RANGE 10)
  list(APPEND BRIND_GARAGE_ICONS garage_chassis${i}.png garage_chassis${i}b.png garage_chassis${i}h.png)
endforeach()
foreach(kind shield engine flux neon)
  foreach(r 1 2 3)
    list(APPEND BRIND_GARAGE_ICONS garage_${kind}${r}.png garage_${kind}${r}b.png)
  endforeach()
endforeach()
list(TRANSFORM BRIND_GARAGE_ICONS PREPEND ${BRIND_RUN_DIR}/MenuTextures/ OUTPUT_VARIABLE BRIND_GARAGE_OUTPUTS)
add_custom_command(
  OUTPUT ${BRIND_GARAGE_OUTPUTS}
  COMMAND ${Python3_EXECUTABLE} ${BRIND_GARAGE_SCRIPT} ${BRIND_RUN_DIR}
  DEPENDS ${BRIND_GARAGE_SCRIPT} ${CMAKE_SOURCE_DIR}/tools/common/pngwrite.py
  COMMENT "Generating the garage's icons")
add_custom_target(brind_garage_icons DEPENDS ${BRIND_GARAGE_OUTPUTS})
add_dependencies(stage_assets brind_garage_icons)
