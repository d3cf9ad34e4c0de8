# Box2D 2.4 built from its source folder (Debian's source package, unpacked by ./run) as a static
# library, the same way for the desktop and for the browser (it works under emcmake as it stands).
#
#   include(cmake/Box2D.cmake)
#   cupfall_add_box2d(<source folder>)   # the folder that holds include/box2d and src/
#
# defines box2d::box2d, the name Debian's package exports, so that users link it the same way.
# The library is always optimised (-O3) with Box2D's assertions off (NDEBUG), whatever the build
# type: Debian's own build keeps about 200 assertions live on the hottest paths. Box2D's timer is
# replaced by a stub that reads no clock: Box2D times every island and every continuous-collision
# sweep for a profile that nothing here reads, and gettimeofday cost about 4 % of a step.
# Floating-point contraction stays off, as in the rest of the game, so that runs repeat bit for
# bit across builds and machines.
function(cupfall_add_box2d source_dir)
  if(TARGET box2d::box2d)
    return()
  endif()
  foreach(required include/box2d/box2d.h src/common/b2_timer.cpp src/dynamics/b2_world.cpp)
    if(NOT EXISTS "${source_dir}/${required}")
      message(FATAL_ERROR "Box2D source folder '${source_dir}' has no ${required}")
    endif()
  endforeach()

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${source_dir}/src/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/b2_timer\\.cpp$")
  add_library(cupfall_box2d STATIC ${sources} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Box2DTimerStub.cpp")
  target_include_directories(cupfall_box2d SYSTEM PUBLIC "${source_dir}/include")
  target_include_directories(cupfall_box2d PRIVATE "${source_dir}/src")
  target_compile_features(cupfall_box2d PUBLIC cxx_std_11)
  target_compile_definitions(cupfall_box2d PRIVATE NDEBUG)
  # After the build type's flags on the command line, so these win; -w: third-party warnings are
  # not ours to fix and must not fail a -Werror build.
  target_compile_options(cupfall_box2d PRIVATE -O3 -ffp-contract=off -w)
  add_library(box2d::box2d ALIAS cupfall_box2d)
  message(STATUS "Box2D: built from source in ${source_dir} (-O3, NDEBUG, timer stubbed)")
endfunction()
