# Content generators: each writes its files into the run folder and is hooked
# on stage_assets, so every build (and every test) finds the content there.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# A picture or model generator in Python: `script` (under tools/) is run with
# the run folder and writes `outputs`; target `name` is built before staging.
function(brind_python_generator name script comment)
  set(outputs ${ARGN})
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/${script} ${BRIND_RUN_DIR}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/${script} ${CMAKE_SOURCE_DIR}/tools/common/pngwrite.py
    COMMENT "${comment}")
  add_custom_target(${name} DEPENDS ${outputs})
  add_dependencies(stage_assets ${name})
endfunction()

# Vehicles, menu models, their textures, the cursor and the smog particle.
set(BRIND_MODEL_OUTPUTS
  ${BRIND_RUN_DIR}/Models/Logo.x ${BRIND_RUN_DIR}/Models/YouWin.x ${BRIND_RUN_DIR}/Models/YouLose.x
  ${BRIND_RUN_DIR}/Models/engine.x ${BRIND_RUN_DIR}/Models/neon.x ${BRIND_RUN_DIR}/Models/flux.x
  ${BRIND_RUN_DIR}/Models/shield.x
  ${BRIND_RUN_DIR}/ModelTextures/base_gold.png ${BRIND_RUN_DIR}/ModelTextures/base_chrome.png
  ${BRIND_RUN_DIR}/MenuTextures/cursor.png ${BRIND_RUN_DIR}/InterfaceTextures/Smog.png)
foreach(i RANGE 10)
  list(APPEND BRIND_MODEL_OUTPUTS ${BRIND_RUN_DIR}/Models/chassis${i}.x
       ${BRIND_RUN_DIR}/ModelTextures/base_chassis${i}.png)
endforeach()
brind_python_generator(brind_models modelgen/make_models.py
  "Generating the vehicles, menu models and their textures" ${BRIND_MODEL_OUTPUTS})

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
# panel.
set(BRIND_HUD_FILES timer.png BK.png light0.png light1.png light2.png light3.png)
foreach(i RANGE 1 13)
  list(APPEND BRIND_HUD_FILES h${i}.png s${i}.png)
endforeach()
foreach(i 01 02 03 04 05 06 07 08 09 10 11)
  list(APPEND BRIND_HUD_FILES ${i}.png)
endforeach()
list(TRANSFORM BRIND_HUD_FILES PREPEND ${BRIND_RUN_DIR}/InterfaceTextures/ OUTPUT_VARIABLE BRIND_HUD_OUTPUTS)
brind_python_generator(brind_hud_pictures hudgen/make_hud.py
  "Generating the race HUD's pictures" ${BRIND_HUD_OUTPUTS})

# The picture shown while a game connects and loads.
brind_python_generator(brind_splash splashgen/make_splash.py
  "Generating the connecting screen's picture" ${BRIND_RUN_DIR}/InterfaceTextures/splash.png)

# The menus' pictures.
set(BRIND_MENUTEX_OUTPUTS)
foreach(name Button ButtonH Panel Backdrop Banner Clear TabUp TabDown StatPip LevelBar Highlight Caret Frame GrayBar2 RowH
    BK2 BK WindowBk Sparks Mask Streak Streak2 PrevChar PrevCharH NextChar NextCharH)
  list(APPEND BRIND_MENUTEX_OUTPUTS ${BRIND_RUN_DIR}/MenuTextures/${name}.png)
endforeach()
brind_python_generator(brind_menu_textures menutex/make_menu_textures.py
  "Drawing the menu pictures" ${BRIND_MENUTEX_OUTPUTS})

# The garage's part icons and panel faces.
set(BRIND_GARAGE_ICONS trans.png garage_panel.png garage_slot.png garage_button.png garage_box.png
    garage_bar.png garage_pip.png garage_frame.png garage_highlight.png)
foreach(i RANGE 10)
  list(APPEND BRIND_GARAGE_ICONS garage_chassis${i}.png garage_chassis${i}b.png garage_chassis${i}h.png)
endforeach()
foreach(kind shield engine flux neon)
  foreach(r 1 2 3)
    list(APPEND BRIND_GARAGE_ICONS garage_${kind}${r}.png garage_${kind}${r}b.png)
  endforeach()
endforeach()
list(TRANSFORM BRIND_GARAGE_ICONS PREPEND ${BRIND_RUN_DIR}/MenuTextures/ OUTPUT_VARIABLE BRIND_GARAGE_OUTPUTS)
brind_python_generator(brind_garage_icons garagegen/make_garage_icons.py
  "Generating the garage's icons" ${BRIND_GARAGE_OUTPUTS})

# The course pictures: a top view of each arena, drawn from its level file in
# the colours the arena looks file gives the arena's own models.
set(BRIND_COURSE_OUTPUTS)
foreach(i 1 2 3 4)
  list(APPEND BRIND_COURSE_OUTPUTS ${BRIND_RUN_DIR}/MenuTextures/Level${i}.png)
endforeach()
add_custom_command(
  OUTPUT ${BRIND_COURSE_OUTPUTS}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/coursegen/make_course_pictures.py ${BRIND_RUN_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/coursegen/make_course_pictures.py ${CMAKE_SOURCE_DIR}/tools/common/pngwrite.py
          ${BRIND_LEVEL_SOURCES} ${BRIND_ARENA_LOOKS}
  COMMENT "Drawing the course pictures")
add_custom_target(brind_course_pictures DEPENDS ${BRIND_COURSE_OUTPUTS})
add_dependencies(stage_assets brind_course_pictures)
