# How the project's targets are compiled. The test build, which CI makes from
# an empty cache on as few as two cores, turns on precompiled headers and unity
# batches; the release build leaves both off, so every file still has to
# compile on its own with the includes it names.

option(QUORVEL_PRECOMPILED_HEADERS "Precompile the standard, Qt, QCoro and GoogleTest headers per target" OFF)
option(QUORVEL_UNITY_BUILD "Compile each target's files in unity batches" OFF)
set(QUORVEL_UNITY_BATCH_SIZE 8 CACHE STRING "Files per unity batch")

set(QUORVEL_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# quorvel_compile_fast(<target> <Core|Coro|Quick|Tests>)
# Gives the target the precompiled header of that name (cmake/pch/<name>.h:
# each level includes the one below) and unity batches, as the options say.
function(quorvel_compile_fast target pch)
  if(QUORVEL_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${QUORVEL_PCH_DIR}/${pch}.h)
  endif()
  if(QUORVEL_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${QUORVEL_UNITY_BATCH_SIZE})
    # Every file of a batch is an included file to GCC, which then warns about
    # each of its types that uses a file-local one (test fixtures in anonymous
    # namespaces); the names are unique in the target, so the warning says nothing.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# mold links the large sanitized test programs in a fraction of the time the
# default linker takes; scripts/setup installs it.
find_program(QUORVEL_MOLD NAMES ld.mold mold)
if(QUORVEL_MOLD AND ((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12.1)
                     OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
  add_link_options(-fuse-ld=mold)
endif()
