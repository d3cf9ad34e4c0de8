# The browser build's third-party libraries (Debian's emscripten, single-threaded, WebGL2).
#
# Nothing installed for the desktop can be linked into WebAssembly, so every compiled dependency is
# built here from Debian's source package, which ./run fetches and unpacks once: SQLite
# (build/sqlite/source) and Box2D (build/box2d/source, with the desktop's own Box2D module).
# Header-only libraries (nlohmann-json, fmt in header-only mode, GLM, stb, valijson) are read from
# the installed Debian packages through a folder of links that holds only them, so no host C
# library header is ever seen. OpenGL ES 3 (WebGL2) and OpenAL (Web Audio) come with emscripten.

# ccache can keep compiles that use the precompiled header only when told to trust it: clang's
# header carries a timestamp that ccache cannot hash, so the stamp is left out.
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

# --- header-only libraries -------------------------------------------------------------------
set(_web_include ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${_web_include})
foreach(dir nlohmann glm fmt stb valijson)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: install the desktop build's Debian packages first")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${_web_include}/${dir} SYMBOLIC)
endforeach()

# --- SQLite ----------------------------------------------------------------------------------
# The source package holds SQLite's tree; its amalgamation (one sqlite3.c) is generated with the
# host's compiler and tclsh, then compiled by emscripten like any of our files.
set(CUPFALL_SQLITE_SOURCE_DIR "${CMAKE_SOURCE_DIR}/build/sqlite/source"
    CACHE PATH "SQLite source tree (Debian's source package) for the browser build")
set(_sqlite_src ${CUPFALL_SQLITE_SOURCE_DIR})
if(NOT EXISTS ${_sqlite_src}/src/sqlite.h.in)
  message(FATAL_ERROR "The browser build needs SQLite's source in ${_sqlite_src}: ./run web fetches it")
endif()
set(_sqlite_gen ${CMAKE_BINARY_DIR}/sqlite-amalgamation)
if(NOT EXISTS ${_sqlite_gen}/sqlite3.c OR NOT EXISTS ${_sqlite_gen}/sqlite3.h)
  find_program(TCLSH tclsh REQUIRED)
  file(MAKE_DIRECTORY ${_sqlite_gen})
  message(STATUS "SQLite: generating the amalgamation")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=CFLAGS --unset=LDFLAGS CC=cc
                          ${_sqlite_src}/configure --disable-tcl --disable-readline
                  WORKING_DIRECTORY ${_sqlite_gen} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(rc EQUAL 0)
    execute_process(COMMAND make sqlite3.c WORKING_DIRECTORY ${_sqlite_gen} RESULT_VARIABLE rc OUTPUT_QUIET
                    ERROR_VARIABLE err)
  endif()
  if(NOT rc EQUAL 0 OR NOT EXISTS ${_sqlite_gen}/sqlite3.c)
    message(FATAL_ERROR "SQLite amalgamation failed: ${err}")
  endif()
endif()
add_library(cupfall_sqlite STATIC ${_sqlite_gen}/sqlite3.c)
target_include_directories(cupfall_sqlite SYSTEM PUBLIC ${_sqlite_gen})
# One thread, no loadable extensions. Exclusive locking lets the WAL journal keep its index in the
# heap, so SQLite never needs shared memory (which a browser's in-memory files do not give).
target_compile_definitions(cupfall_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
                                                  SQLITE_DEFAULT_LOCKING_MODE=1 SQLITE_OMIT_DEPRECATED)
target_compile_options(cupfall_sqlite PRIVATE -w)

# --- Box2D -----------------------------------------------------------------------------------
set(CUPFALL_BOX2D_SOURCE_DIR "${CMAKE_SOURCE_DIR}/build/box2d/source"
    CACHE PATH "Box2D 2.4 source folder to build from")
if(NOT CUPFALL_BOX2D_SOURCE_DIR OR NOT EXISTS "${CUPFALL_BOX2D_SOURCE_DIR}/include/box2d/box2d.h")
  message(FATAL_ERROR "The browser build needs Box2D's source in '${CUPFALL_BOX2D_SOURCE_DIR}': "
                      "./run web fetches it (CUPFALL_BOX2D=package has no browser version)")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Box2D.cmake)
cupfall_add_box2d("${CUPFALL_BOX2D_SOURCE_DIR}")

# --- the interface the layers link -----------------------------------------------------------
add_library(cupfall_thirdparty INTERFACE)
target_link_libraries(cupfall_thirdparty INTERFACE cupfall_sqlite box2d::box2d)
target_include_directories(cupfall_thirdparty SYSTEM INTERFACE ${_web_include} ${_web_include}/stb)
target_compile_definitions(cupfall_thirdparty INTERFACE GLM_ENABLE_EXPERIMENTAL GLM_FORCE_CTOR_INIT
                                                        FMT_HEADER_ONLY)
# C++ exceptions are part of the game's error handling (malformed JSON is caught, logged and
# replaced by its fallback), so they stay on in the browser too.
target_compile_options(cupfall_thirdparty INTERFACE -fexceptions)
# Routines hand control from a finished sub-routine straight to its caller (symmetric transfer),
# which clang lowers to a guaranteed tail call: WebAssembly's tail-call feature (Chrome and Edge
# 112, Firefox 121, Safari 18.2). The page checks for it before it loads the game.
target_compile_options(cupfall_thirdparty INTERFACE -mtail-call)
target_link_options(cupfall_thirdparty INTERFACE -fexceptions -mtail-call -lopenal -sMIN_WEBGL_VERSION=2
                    -sMAX_WEBGL_VERSION=2)

# The names the layers link (see Dependencies.cmake). The desktop build keeps the compiled libraries
# private to the engine; here one folder of links holds every header-only library, so the browser
# build shows them all, and the layer check keeps the includes in their place.
add_library(cupfall_public_deps INTERFACE)
target_link_libraries(cupfall_public_deps INTERFACE cupfall_thirdparty)
add_library(cupfall_engine_private_deps INTERFACE)
