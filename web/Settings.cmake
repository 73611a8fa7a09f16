# The browser build (the `web` preset, emscripten): settings for every target.

# Libraries come from the sysroot tools/web-deps.sh builds (the preset searches it).
if(NOT EXISTS "${UMBRAL_WEB_SYSROOT}/.complete")
  message(FATAL_ERROR "No sysroot for the browser build at '${UMBRAL_WEB_SYSROOT}': configure "
    "with UMBRAL_WEB_SYSROOT=$(tools/web-deps.sh) cmake --preset web, or run make web")
endif()
# The engine's errors are exceptions that its guards catch: catching must work in the browser.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Its libc++ has coroutines only as <experimental/coroutine> (engine/core/Portable.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
# CMake knows no whole-archive link for this platform, though its linker has one.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE
  "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
# emcc runs parts of itself on node, with modules Debian keeps outside node's default path: set
# for every compile and link, also when the build is run without the preset's environment.
set(UMBRAL_WEB_ENV ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_COMPILER_LAUNCHER ${UMBRAL_WEB_ENV})
set(CMAKE_CXX_COMPILER_LAUNCHER ${UMBRAL_WEB_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${UMBRAL_WEB_ENV})
