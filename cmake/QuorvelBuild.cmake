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

# The project's libraries (quorvel_api, quorvel_kit, quorvel_platform,
# quorvel_ui) are static in the app, which ships as one program. The test
# build makes them shared: a dozen sanitized programs link them, and a static
# copy of their code and of the sanitizers' data for it in each of them made
# one test build about 14 GB; shared, the programs hold only their own code.
# The QML modules' plugins stay static (Q_IMPORT_QML_PLUGIN), linked into the
# programs (quorvel_uiplugin) or into quorvel_ui (the style's).
option(QUORVEL_SHARED_LIBRARIES "Build the project's libraries as shared libraries" OFF)
if(QUORVEL_SHARED_LIBRARIES)
  set(QUORVEL_LIBRARY_TYPE SHARED)
else()
  set(QUORVEL_LIBRARY_TYPE STATIC)
endif()

# quorvel_compile_fast(<target> <Core|Coro|Quick|Tests>)
# Gives the target the precompiled header of that name (cmake/pch/<name>.h:
# each level includes the one below) and unity batches, as the options say.
# Targets of one level must share their compile flags but for the project's
# own macros.
function(quorvel_compile_fast target pch)
  if(QUORVEL_PRECOMPILED_HEADERS)
    # The first target of a level makes its header; the later ones reuse it
    # (one compile and one copy of a few hundred MB on disk instead of one per
    # target). Their flags differ only in macros those headers never name; a
    # header the compiler could not use would be a warning. A shared library's
    # export macro (<target>_EXPORTS, which the project does not use) would
    # be such a flag, so neither side defines it.
    get_property(owner GLOBAL PROPERTY _QUORVEL_PCH_${pch})
    if(owner)
      target_precompile_headers(${target} REUSE_FROM ${owner})
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
      set_target_properties(${owner} ${target} PROPERTIES DEFINE_SYMBOL "")
    else()
      target_precompile_headers(${target} PRIVATE ${QUORVEL_PCH_DIR}/${pch}.h)
      set_property(GLOBAL PROPERTY _QUORVEL_PCH_${pch} ${target})
    endif()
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

# Memory. A sanitized unity batch of a test program takes 1.0 to 1.4 GB to
# compile with clang (one, a wire test of every workspace operation, 2.0 GB;
# with GCC 1.3 to 2.3 and 3 GB), and linking a sanitized test program with
# mold up to 1.7 GB, so a test build on all of a
# machine's cores (ninja's default) could take more memory than the machine
# has. With unity batches on, every compile runs in the Ninja job pool
# quorvel_compile and every link in quorvel_link, sized so that their jobs at
# their peaks fit in QUORVEL_BUILD_MEMORY_MIB (half the machine's memory unless
# given), and so that two compiles run at once at least (a two-core machine
# compiles on both). Steps outside the pools (moc, rcc, the QML compiler) take
# little. bench/build-footprint measures a clean build's peak.
if(QUORVEL_UNITY_BUILD AND CMAKE_GENERATOR MATCHES "Ninja")
  cmake_host_system_information(RESULT _quorvel_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
  math(EXPR _quorvel_half_memory_mib "${_quorvel_memory_mib} / 2")
  set(QUORVEL_BUILD_MEMORY_MIB ${_quorvel_half_memory_mib} CACHE STRING
    "Memory the test build's compiles and links may take at once (MiB)")
  set(QUORVEL_COMPILE_JOB_MIB 2300 CACHE STRING "The most one compile of the test build takes (MiB)")
  set(QUORVEL_LINK_JOB_MIB 1700 CACHE STRING "The most one link of the test build takes (MiB)")
  set(QUORVEL_LINK_JOBS 1 CACHE STRING "Links of the test build at once")
  math(EXPR _quorvel_compile_jobs
    "(${QUORVEL_BUILD_MEMORY_MIB} - ${QUORVEL_LINK_JOBS} * ${QUORVEL_LINK_JOB_MIB}) / ${QUORVEL_COMPILE_JOB_MIB}")
  if(_quorvel_compile_jobs LESS 2)
    set(_quorvel_compile_jobs 2)
  endif()
  set_property(GLOBAL APPEND PROPERTY JOB_POOLS
    quorvel_compile=${_quorvel_compile_jobs} quorvel_link=${QUORVEL_LINK_JOBS})
  set(CMAKE_JOB_POOL_COMPILE quorvel_compile)
  set(CMAKE_JOB_POOL_LINK quorvel_link)
  message(STATUS "Build jobs: ${_quorvel_compile_jobs} compiles and ${QUORVEL_LINK_JOBS} link at once"
    " (${QUORVEL_BUILD_MEMORY_MIB} MiB)")
endif()
