# Every dependency comes from a Debian package; nothing is downloaded during the build.
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)

add_library(cupfall_thirdparty INTERFACE)
target_link_libraries(cupfall_thirdparty INTERFACE nlohmann_json::nlohmann_json fmt::fmt SQLite::SQLite3
                      Threads::Threads)
# GLM is header-only; keep its experimental extensions (quaternion helpers) available.
target_compile_definitions(cupfall_thirdparty INTERFACE GLM_ENABLE_EXPERIMENTAL GLM_FORCE_CTOR_INIT)
