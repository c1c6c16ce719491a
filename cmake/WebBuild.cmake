# The web build: the real game, its hosts and the framework compiled to WebAssembly, linked into
# link/ of the build folder (quarn.js, quarn.wasm, quarn.data); scripts/web-release.js (make web) puts
# the page together from it beside. The data is the desktop build's (QUARN_WEB_DATA), packed at /data
# but for the music, which the page fetches on its own once the menu is up.
# Without threads: what a desktop stand-in does on a worker, the page does on its event loop.
include(cmake/Modules.cmake)
include(cmake/WebDependencies.cmake)
set(QUARN_WEB_DATA ${CMAKE_SOURCE_DIR}/build/data CACHE PATH "The game's data, made by the desktop build")

add_compile_definitions(QUARN_NO_THREADS)
# Native WebAssembly exceptions, as scripts/web-deps builds the libraries: C++ exceptions through
# JavaScript put a trampoline on every call that may throw.
add_compile_options(-fwasm-exceptions -include ${CMAKE_SOURCE_DIR}/platform/web/compat/FromChars.h)
add_link_options(-fwasm-exceptions)

add_subdirectory(engine)
add_subdirectory(platform)
add_subdirectory(kvlib)
add_subdirectory(game)
add_subdirectory(main)

set_target_properties(quarn PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link SUFFIX .js)
file(GLOB_RECURSE QUARN_WEB_DATA_FILES CONFIGURE_DEPENDS ${QUARN_WEB_DATA}/*)
set_property(TARGET quarn APPEND PROPERTY LINK_DEPENDS ${QUARN_WEB_DATA_FILES})
target_link_options(quarn PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0 -sINVOKE_RUN=0
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain','ccall','UTF8ToString']"
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
    --exclude-file ${QUARN_WEB_DATA}/sounds/music.ogg --preload-file ${QUARN_WEB_DATA}@/data)
