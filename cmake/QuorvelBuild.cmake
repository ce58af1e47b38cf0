# How the project's targets are compiled. The test build, which CI makes from
# an empty cache on as few as two cores, turns on precompiled headers and unity
# batches; the release build leaves both off, so every file still has to
# compile on its own with the includes it names.

option(QUORVEL_PRECOMPILED_HEADERS "Precompile the standard, Qt, QCoro and GoogleTest headers per target" OFF)
option(QUORVEL_UNITY_BUILD "Compile each target's files in unity batches" OFF)
set(QUORVEL_UNITY_BATCH_SIZE 8 CACHE STRING "Files per unity batch")
# Headers that many files include and that change often. A batch recompiles
# when any of its files sees a changed header, so each target's files are
# ordered to put the files that reach one of these (through any chain of the
# project's includes) next to each other: touching one then rebuilds a few
# full batches instead of every batch that holds one such file.
set(QUORVEL_UNITY_HUBS "Services/AppModel/AppModel.h;Workspace/Tracker.h" CACHE STRING
  "Headers whose includers share unity batches, in order")

set(QUORVEL_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# quorvel_compile_fast(<target> <Core|Coro|Quick|Tests>)
# Gives the target the precompiled header of that name (cmake/pch/<name>.h:
# each level includes the one below) and unity batches, as the options say.
function(quorvel_compile_fast target pch)
  if(QUORVEL_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${QUORVEL_PCH_DIR}/${pch}.h)
  endif()
  if(QUORVEL_UNITY_BUILD)
    _quorvel_order_by_hubs(${target})
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${QUORVEL_UNITY_BATCH_SIZE})
    # Every file of a batch is an included file to GCC, which then warns about
    # each of its types that uses a file-local one (test fixtures in anonymous
    # namespaces); the names are unique in the target, so the warning says nothing.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    endif()
  endif()
endfunction()

# The project's include roots, as the targets' include directories give them.
set(_QUORVEL_INCLUDE_ROOTS
  ${PROJECT_SOURCE_DIR}/Quorvel ${PROJECT_SOURCE_DIR}/QuorvelKit ${PROJECT_SOURCE_DIR}/api
  ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})

# _quorvel_hubs_reached(<out> <file>): the hubs <file> includes, directly or
# through the project's headers; remembered per file for the whole configure.
function(_quorvel_hubs_reached out file)
  get_property(known GLOBAL PROPERTY _QUORVEL_HUBS_${file} SET)
  if(known)
    get_property(reached GLOBAL PROPERTY _QUORVEL_HUBS_${file})
    set(${out} "${reached}" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY _QUORVEL_HUBS_${file} "")
  set(reached)
  if(EXISTS ${file})
    get_filename_component(here ${file} DIRECTORY)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" name "${line}")
      foreach(hub ${QUORVEL_UNITY_HUBS})
        if(name STREQUAL hub OR name MATCHES "/${hub}$")
          list(APPEND reached ${hub})
        endif()
      endforeach()
      foreach(dir ${here} ${_QUORVEL_INCLUDE_ROOTS})
        if(EXISTS ${dir}/${name} AND NOT IS_DIRECTORY ${dir}/${name})
          get_filename_component(found ${dir}/${name} REALPATH)
          _quorvel_hubs_reached(more ${found})
          list(APPEND reached ${more})
          break()
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES reached)
  endif()
  set_property(GLOBAL PROPERTY _QUORVEL_HUBS_${file} "${reached}")
  set(${out} "${reached}" PARENT_SCOPE)
endfunction()

# _quorvel_order_by_hubs(<target>): reorders the target's sources so the files
# that reach the first hub come first, those that reach the first and the
# second next, then those that reach only the second, and so on; each group
# keeps its files' order.
function(_quorvel_order_by_hubs target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(keys)
  foreach(source ${sources})
    set(key "~")
    if(source MATCHES "\\.cpp$" AND NOT source MATCHES "^\\$<")
      set(path ${source})
      if(NOT IS_ABSOLUTE ${path})
        set(path ${source_dir}/${source})
      endif()
      get_filename_component(path ${path} REALPATH)
      _quorvel_hubs_reached(reached ${path})
      # A file reaching hubs 0 and 1 sorts between those reaching only 0 and
      # only 1, so the files of each hub stay together.
      set(key "")
      set(index 0)
      foreach(hub ${QUORVEL_UNITY_HUBS})
        if(hub IN_LIST reached)
          string(APPEND key "${index}")
        endif()
        math(EXPR index "${index} + 1")
      endforeach()
      if(key STREQUAL "")
        set(key "~")
      endif()
    endif()
    list(APPEND keys ${key})
  endforeach()
  set(groups ${keys})
  list(REMOVE_DUPLICATES groups)
  list(SORT groups)
  set(ordered)
  foreach(group ${groups})
    set(i 0)
    foreach(source ${sources})
      list(GET keys ${i} key)
      if(key STREQUAL group)
        list(APPEND ordered ${source})
      endif()
      math(EXPR i "${i} + 1")
    endforeach()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${ordered})
endfunction()

# mold links the large sanitized test programs in a fraction of the time the
# default linker takes; scripts/setup installs it.
find_program(QUORVEL_MOLD NAMES ld.mold mold)
if(QUORVEL_MOLD AND ((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12.1)
                     OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
  add_link_options(-fuse-ld=mold)
endif()
