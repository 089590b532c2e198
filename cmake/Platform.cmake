# The platform layer: our stand-ins for the window system, files, clock,
# graphics device, input, sound and sockets. Only this library talks to SDL,
# OpenGL, OpenAL and the socket API.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(LIBXMP REQUIRED IMPORTED_TARGET libxmp)

file(GLOB_RECURSE BRIND_PLATFORM_SRCS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Platform/*.cpp)
add_library(brind_platform STATIC ${BRIND_PLATFORM_SRCS})
target_include_directories(brind_platform PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(brind_platform PUBLIC PkgConfig::SDL2 Threads::Threads)
# Sound: OpenAL Soft mixes, libsndfile decodes WAV and Ogg Vorbis, libxmp plays
# the tracker modules. libsndfile is public so the sound tests can read back
# what the wave-file output wrote.
target_link_libraries(brind_platform PRIVATE PkgConfig::OPENAL PkgConfig::LIBXMP)
target_link_libraries(brind_platform PUBLIC PkgConfig::SNDFILE)


# Pictures for textures (Platform/image).
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
target_link_libraries(brind_platform PUBLIC PkgConfig::PNG PkgConfig::JPEG)

# The graphics device's OpenGL back end.
pkg_check_modules(GL REQUIRED IMPORTED_TARGET gl)
target_link_libraries(brind_platform PUBLIC PkgConfig::GL)

# The X connection's error handlers, so a lost display ends the game cleanly
# (Platform/exitwatch); SDL opens the connection itself.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(brind_platform PRIVATE PkgConfig::X11)

# Glyph rasterising for the text font (Platform/font).
pkg_check_modules(FREETYPE2 REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(brind_platform PUBLIC PkgConfig::FREETYPE2 PkgConfig::FONTCONFIG)
