# Shared compile settings and the helper that declares one library per folder.

add_library(loamline_options INTERFACE)
target_compile_options(loamline_options INTERFACE
    -Wall -Wextra -Wpedantic -Werror
    # g++ 12 reports -Wrestrict inside libstdc++'s own string concatenation at -O2/-O3 (a known
    # false positive of that release); it says nothing about our code.
    -Wno-restrict
    # Recorded rides must replay bit-identically: no fused multiply-add contraction, and never
    # fast-math (the vector conventions depend on denormals and exact IEEE comparisons).
    -ffp-contract=off -fno-fast-math)
target_include_directories(loamline_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(loamline_options INTERFACE
    GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL
    LOAMLINE_VERSION="${PROJECT_VERSION}")

# loamline_library(<target> SOURCES ... [DEPS ...]) declares a static library for one folder.
# Dependencies are explicit, so a folder can only include what its target links.
function(loamline_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_link_libraries(${target} PUBLIC loamline_options ${ARG_DEPS})
    if(ARG_PRIVATE_DEPS)
        target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_DEPS})
    endif()
endfunction()
