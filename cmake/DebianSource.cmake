# Source packages from Debian's archive, for builds that cannot use the installed libraries (the
# browser build compiles every C and C++ dependency itself).
#
#   cupfall_debian_source(sqlite3 SQLITE_SRC)   # sets SQLITE_SRC to the unpacked source tree
#
# The first configure fetches the package with `apt-get source` into the build folder and unpacks
# it with Debian's patches applied; later configures reuse it. apt runs with a private list of
# deb-src entries (made from the machine's own deb entries), so the machine's apt setup is never
# changed. No other download happens.
set(CUPFALL_DEBIAN_SOURCE_ROOT ${CMAKE_BINARY_DIR}/debian-src CACHE PATH "Where Debian source packages are unpacked")

function(_cupfall_debian_source_lists root)
  if(EXISTS ${root}/apt/lists/.updated)
    return()
  endif()
  file(MAKE_DIRECTORY ${root}/apt/sources.list.d ${root}/apt/lists/partial ${root}/apt/cache/archives/partial)
  # The machine's deb entries, turned into deb-src entries (deb822 files and one-line lists).
  set(entries "")
  file(GLOB parts /etc/apt/sources.list.d/*.sources)
  foreach(part ${parts})
    file(READ ${part} text)
    string(REGEX REPLACE "(^|\n)Types:[ \t]*deb[ \t]*(\n|$)" "\\1Types: deb-src\\2" text "${text}")
    string(APPEND entries "${text}\n\n")
  endforeach()
  file(WRITE ${root}/apt/sources.list.d/cupfall-src.sources "${entries}")
  set(lines "")
  file(GLOB lists /etc/apt/sources.list /etc/apt/sources.list.d/*.list)
  foreach(list ${lists})
    file(STRINGS ${list} rows REGEX "^[ \t]*deb[ \t]")
    foreach(row ${rows})
      string(REGEX REPLACE "^[ \t]*deb[ \t]" "deb-src " row "${row}")
      string(APPEND lines "${row}\n")
    endforeach()
  endforeach()
  file(WRITE ${root}/apt/sources.list "${lines}")
  message(STATUS "Debian sources: reading the archive's source lists")
  execute_process(COMMAND apt-get ${CUPFALL_APT_OPTIONS} -qq update RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "apt-get update (deb-src lists) failed: ${err}")
  endif()
  file(TOUCH ${root}/apt/lists/.updated)
endfunction()

function(cupfall_debian_source package out_var)
  set(root ${CUPFALL_DEBIAN_SOURCE_ROOT})
  set(dir ${root}/${package})
  if(NOT EXISTS ${dir}/.unpacked)
    find_program(APT_GET apt-get REQUIRED)
    find_program(DPKG_SOURCE dpkg-source REQUIRED)
    set(CUPFALL_APT_OPTIONS
        -o Dir::Etc::SourceList=${root}/apt/sources.list -o Dir::Etc::SourceParts=${root}/apt/sources.list.d
        -o Dir::State::Lists=${root}/apt/lists -o Dir::Cache=${root}/apt/cache -o APT::Sandbox::User=root)
    _cupfall_debian_source_lists(${root})
    set(download ${root}/download/${package})
    file(REMOVE_RECURSE ${download} ${dir})
    file(MAKE_DIRECTORY ${download})
    message(STATUS "Debian sources: apt-get source ${package}")
    execute_process(COMMAND apt-get ${CUPFALL_APT_OPTIONS} -qq source --download-only ${package}
                    WORKING_DIRECTORY ${download} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    file(GLOB dsc ${download}/*.dsc)
    if(NOT rc EQUAL 0 OR NOT dsc)
      message(FATAL_ERROR "apt-get source ${package} failed: ${err}")
    endif()
    execute_process(COMMAND dpkg-source --no-check -x ${dsc} ${dir}
                    WORKING_DIRECTORY ${download} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dpkg-source -x ${dsc} failed: ${err}")
    endif()
    get_filename_component(dsc_name ${dsc} NAME)
    file(WRITE ${dir}/.unpacked "${dsc_name}\n")
  endif()
  set(${out_var} ${dir} PARENT_SCOPE)
endfunction()
