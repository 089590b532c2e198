# The platform layer: our stand-ins for the window system, files, clock,
# graphics device, input, sound and sockets. Only this library talks to SDL,
# OpenGL, OpenAL and the socket API.
file(GLOB_RECURSE BRIND_PLATFORM_SRCS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Platform/*.cpp)
add_library(brind_platform STATIC ${BRIND_PLATFORM_SRCS})
target_include_directories(brind_platform PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(brind_platform PUBLIC PkgConfig::SDL2 Threads::Threads)
pkg_check_modules(GL REQUIRED IMPORTED_TARGET gl)
target_link_libraries(brind_platform PUBLIC PkgConfig::GL)

# Glyph rasterising for the text font (Platform/font).
pkg_check_modules(FREETYPE2 REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(brind_platform PUBLIC PkgConfig::FREETYPE2 PkgConfig::FONTCONFIG)
