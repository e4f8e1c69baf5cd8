# Shared compile settings and the helper that declares one library per folder.

add_library(loamline_options INTERFACE)
target_compile_options(loamline_options INTERFACE
    -Wall -Wextra -Wpedantic -Werror
    # g++ 12 reports -Wrestrict inside libstdc++'s own string concatenation at -O2/-O3 (a known
    # false positive of that release); it says nothing about our code. (clang, for the fuzzers,
    # has no such warning.)
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
    # Recorded rides must replay bit-identically: no fused multiply-add contraction, and never
    # fast-math (the vector conventions depend on denormals and exact IEEE comparisons).
    -ffp-contract=off -fno-fast-math)
target_compile_definitions(loamline_options INTERFACE
    GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL
    LOAMLINE_VERSION="${PROJECT_VERSION}")

# Each library sees only its own folder's headers and those of the libraries it links: the include
# path of a target is a directory holding one link, <folder> -> the source folder, so
# `#include "engine/scene/Runtime.h"` resolves for engine_scene and whatever links it, and an
# include of a folder the target does not link fails to compile even when it is header-only.
function(loamline_expose_folder target folder)
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${folder})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()

# loamline_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...] [FOLDER dir]) declares a
# static library for one folder (by default the folder of the calling CMakeLists.txt).
function(loamline_library target)
    cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_link_libraries(${target} PUBLIC loamline_options ${ARG_DEPS})
    if(ARG_PRIVATE_DEPS)
        target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_DEPS})
    endif()
    if(ARG_FOLDER)
        set(folder ${ARG_FOLDER})
    else()
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    loamline_expose_folder(${target} ${folder})
endfunction()

# The test helpers (`#include "tests/..."`), for the tests and the benchmarks that reuse their rigs.
add_library(loamline_test_support INTERFACE)
loamline_expose_folder(loamline_test_support tests)
