# Every dependency comes from a Debian package; nothing is downloaded during the build.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/Web.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)
# Box2D: built from Debian's source package when ./run has unpacked it (see cmake/Box2D.cmake),
# otherwise Debian's libbox2d-dev. Empty CUPFALL_BOX2D_SOURCE_DIR picks the package.
set(CUPFALL_BOX2D_SOURCE_DIR "${CMAKE_SOURCE_DIR}/build/box2d/source"
    CACHE PATH "Box2D 2.4 source folder to build from; empty or missing: use libbox2d-dev")
if(CUPFALL_BOX2D_SOURCE_DIR AND EXISTS "${CUPFALL_BOX2D_SOURCE_DIR}/include/box2d/box2d.h")
  include(${CMAKE_CURRENT_LIST_DIR}/Box2D.cmake)
  cupfall_add_box2d("${CUPFALL_BOX2D_SOURCE_DIR}")
else()
  find_package(box2d REQUIRED)
  message(STATUS "Box2D: Debian's libbox2d-dev (-O2 with assertions and timers; slower physics)")
endif()
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
# The HTTP client (engine/net) and the promotion video decoder (engine/video).
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
find_package(CLI11 REQUIRED)
find_path(STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb REQUIRED)
find_path(VALIJSON_INCLUDE_DIR valijson/validator.hpp REQUIRED)

# What the engine's own headers show (JSON values, fmt, GLM types) is public; everything else is
# used only inside engine .cpp files and stays private to the engine, so nothing above it can lean on
# Box2D, SDL2, OpenGL, OpenAL, SQLite, stb or valijson by accident.
add_library(cupfall_public_deps INTERFACE)
target_link_libraries(cupfall_public_deps INTERFACE nlohmann_json::nlohmann_json fmt::fmt)
# GLM is header-only; keep its experimental extensions (quaternion helpers) available.
target_compile_definitions(cupfall_public_deps INTERFACE GLM_ENABLE_EXPERIMENTAL GLM_FORCE_CTOR_INIT)

add_library(cupfall_engine_private_deps INTERFACE)
target_link_libraries(cupfall_engine_private_deps INTERFACE SQLite::SQLite3 Threads::Threads box2d::box2d SDL2::SDL2
                      OpenGL::GL PkgConfig::OPENAL PkgConfig::HTTPLIB PkgConfig::FFMPEG)
target_include_directories(cupfall_engine_private_deps SYSTEM INTERFACE ${STB_INCLUDE_DIR} ${VALIJSON_INCLUDE_DIR})
