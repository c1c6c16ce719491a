# `make install` (cmake --install): the program, its data, and the desktop's entry, icons, AppStream
# metadata and manual page. The program finds its data at <prefix>/share/quarn from its own location.
include(GNUInstallDirs)

set(QUARN_APP_ID com.kelvaro.quarn)
set(DESKTOP_SRC ${CMAKE_SOURCE_DIR}/assets/desktop)
set(DESKTOP_OUT ${CMAKE_BINARY_DIR}/desktop)
# Every size is a whole multiple of the 16 px source.
set(QUARN_ICON_SIZES 16 32 48 64 128 256 512)

set(DESKTOP_OUTPUTS)
foreach(size ${QUARN_ICON_SIZES})
    math(EXPR factor "${size} / 16")
    set(icon ${DESKTOP_OUT}/icons/${size}x${size}/${QUARN_APP_ID}.png)
    add_custom_command(OUTPUT ${icon}
        COMMAND $<TARGET_FILE:quarn-assets> image --palette ${CMAKE_SOURCE_DIR}/assets/palette.txt
                --scale ${factor} ${DESKTOP_SRC}/icon.txt ${icon}
        DEPENDS quarn-assets ${CMAKE_SOURCE_DIR}/assets/palette.txt ${DESKTOP_SRC}/icon.txt
        COMMENT "Icon ${size}x${size}" VERBATIM)
    list(APPEND DESKTOP_OUTPUTS ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages are installed compressed, as Debian's tools expect.
add_custom_command(OUTPUT ${DESKTOP_OUT}/quarn.6.gz
    COMMAND gzip -9 -n -c ${DESKTOP_SRC}/quarn.6 > ${DESKTOP_OUT}/quarn.6.gz
    DEPENDS ${DESKTOP_SRC}/quarn.6 VERBATIM)
list(APPEND DESKTOP_OUTPUTS ${DESKTOP_OUT}/quarn.6.gz)
add_custom_target(quarn_desktop ALL DEPENDS ${DESKTOP_OUTPUTS})

install(TARGETS quarn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${QUARN_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quarn)
install(FILES ${DESKTOP_SRC}/${QUARN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DESKTOP_SRC}/${QUARN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${DESKTOP_OUT}/quarn.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
