# Every dependency is a Debian 12 package; nothing is downloaded at build time.
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(SOUNDTOUCH REQUIRED IMPORTED_TARGET soundtouch)
find_package(Threads REQUIRED)

if(NOT TARGET glm::glm)
    add_library(glm::glm INTERFACE IMPORTED)
endif()

# stb is header-only.
add_library(stb INTERFACE)
target_include_directories(stb SYSTEM INTERFACE /usr/include/stb)

# Dear ImGui, for the debug overlay: Debian ships a static library with the SDL2 and OpenGL 3
# backends compiled in (for desktop GL; its OpenGL 3 backend was not built for ES). Its font
# rasteriser and rectangle packer come from the system's stb library.
find_library(IMGUI_LIBRARY NAMES libimgui.a imgui)
find_library(STB_LIBRARY NAMES stb)
find_path(IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui)
if(IMGUI_LIBRARY AND IMGUI_INCLUDE_DIR AND STB_LIBRARY)
    add_library(imgui STATIC IMPORTED)
    set_target_properties(imgui PROPERTIES IMPORTED_LOCATION ${IMGUI_LIBRARY})
    target_include_directories(imgui SYSTEM INTERFACE ${IMGUI_INCLUDE_DIR} ${IMGUI_INCLUDE_DIR}/backends)
    target_link_libraries(imgui INTERFACE PkgConfig::SDL2 ${STB_LIBRARY} ${CMAKE_DL_LIBS})
endif()
