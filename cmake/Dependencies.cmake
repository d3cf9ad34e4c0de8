# Every dependency comes from a Debian package; nothing is downloaded during the build.
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)
find_package(box2d REQUIRED)
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
find_package(CLI11 REQUIRED)
find_path(STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb REQUIRED)
find_path(VALIJSON_INCLUDE_DIR valijson/validator.hpp REQUIRED)

add_library(cupfall_thirdparty INTERFACE)
target_link_libraries(cupfall_thirdparty INTERFACE nlohmann_json::nlohmann_json fmt::fmt SQLite::SQLite3
                      Threads::Threads box2d::box2d SDL2::SDL2 OpenGL::GL PkgConfig::OPENAL)
target_include_directories(cupfall_thirdparty SYSTEM INTERFACE ${STB_INCLUDE_DIR} ${VALIJSON_INCLUDE_DIR})
# GLM is header-only; keep its experimental extensions (quaternion helpers) available.
target_compile_definitions(cupfall_thirdparty INTERFACE GLM_ENABLE_EXPERIMENTAL GLM_FORCE_CTOR_INIT)
