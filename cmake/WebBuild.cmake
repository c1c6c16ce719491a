# The web build: the real game, its hosts and the framework compiled to WebAssembly, linked into a
# page in the build folder (index.html, quarn.js, quarn.wasm, quarn.data, the manifest, the service
# worker and the icons). The data is the desktop build's (QUARN_WEB_DATA), packed at /data.
# Without threads: what a desktop stand-in does on a worker, the page does on its event loop.
include(cmake/Modules.cmake)
include(cmake/WebDependencies.cmake)
set(QUARN_WEB_DATA ${CMAKE_SOURCE_DIR}/build/data CACHE PATH "The game's data, made by the desktop build")

add_compile_definitions(QUARN_NO_THREADS)
add_compile_options(-fexceptions -include ${CMAKE_SOURCE_DIR}/platform/web/compat/FromChars.h)
add_link_options(-fexceptions)

add_subdirectory(engine)
add_subdirectory(platform)
add_subdirectory(kvlib)
add_subdirectory(game)
add_subdirectory(main)

set(PAGE ${CMAKE_SOURCE_DIR}/platform/web/page)
set_target_properties(quarn PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX .js)
file(GLOB_RECURSE QUARN_WEB_DATA_FILES CONFIGURE_DEPENDS ${QUARN_WEB_DATA}/*)
set_property(TARGET quarn APPEND PROPERTY LINK_DEPENDS ${QUARN_WEB_DATA_FILES})
target_link_options(quarn PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0 -sINVOKE_RUN=0
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain','ccall','UTF8ToString']"
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
    --preload-file ${QUARN_WEB_DATA}@/data)

# The page around the program.
foreach(file index.html quarn-page.js sw.js manifest.webmanifest)
    configure_file(${PAGE}/${file} ${CMAKE_BINARY_DIR}/${file} COPYONLY)
endforeach()
