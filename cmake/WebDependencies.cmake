# The web build's libraries: built for WebAssembly from Debian's sources by scripts/web-deps into
# QUARN_WEB_DEPS, under the names the desktop build finds them by. What the browser does itself
# (window, sound device, HTTP) has empty stand-in targets.
set(QUARN_WEB_DEPS ${CMAKE_BINARY_DIR}/deps/prefix CACHE PATH "Prefix of the web build's libraries")
find_package(Threads REQUIRED)

function(quarn_web_library target)
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    set(libs)
    foreach(lib ${ARGN})
        list(APPEND libs ${QUARN_WEB_DEPS}/lib/lib${lib}.a)
    endforeach()
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${QUARN_WEB_DEPS}/include
        INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

quarn_web_library(ZLIB::ZLIB z)
quarn_web_library(PNG::PNG png16 z)
quarn_web_library(PkgConfig::JSONCPP jsoncpp)
quarn_web_library(pugixml::pugixml pugixml)
quarn_web_library(PkgConfig::VORBIS vorbisenc vorbisfile vorbis ogg)
quarn_web_library(CURL::libcurl)
quarn_web_library(SDL2::SDL2)
quarn_web_library(PkgConfig::SDL2_MIXER)

# Modules are the desktop's; the test, benchmark and tool folders are not part of the page.
function(quarn_test)
endfunction()
