# One static library per layer, made of every source file under its folder. New files are picked
# up on the next build without touching this file.
function(cupfall_add_layer name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    set(stub ${CMAKE_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PUBLIC CUPFALL_SOURCE_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
  cupfall_strict_warnings(${name})
endfunction()

# Product code also takes all of -Wconversion: an int squeezed into a float or a narrower int is
# said with a cast. Tests, benchmarks and demos build positions from loop counters on purpose and
# keep only -Wfloat-conversion.
function(cupfall_strict_warnings target)
  # clang's -Wconversion also holds sign conversions, which GCC's leaves out in C++.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wconversion>
                                           $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>)
endfunction()
