# `make install` (cmake --install): the game (component game: the program, its data, and the
# desktop's entry, icons, AppStream metadata and manual page) and the game server (component server:
# quarn-server, quarn-config-server, the achievements the server checks and their manual pages).
# Each program finds its data under <prefix>/share from its own location. scripts/make-deb makes a
# Debian package of each component.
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
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        COMPONENT game)
endforeach()

# Manual pages are installed compressed, as Debian's tools expect.
add_custom_command(OUTPUT ${DESKTOP_OUT}/quarn.6.gz
    COMMAND gzip -9 -n -c ${DESKTOP_SRC}/quarn.6 > ${DESKTOP_OUT}/quarn.6.gz
    DEPENDS ${DESKTOP_SRC}/quarn.6 VERBATIM)
list(APPEND DESKTOP_OUTPUTS ${DESKTOP_OUT}/quarn.6.gz)
add_custom_target(quarn_desktop ALL DEPENDS ${DESKTOP_OUTPUTS})

install(TARGETS quarn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY ${QUARN_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quarn COMPONENT game)
install(FILES ${DESKTOP_SRC}/${QUARN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    COMPONENT game)
install(FILES ${DESKTOP_SRC}/${QUARN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
    COMPONENT game)
install(FILES ${DESKTOP_OUT}/quarn.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)

if(TARGET quarn-server)
    set(SERVER_PACKAGING ${CMAKE_SOURCE_DIR}/packaging/server)
    set(SERVER_MAN_OUT ${CMAKE_BINARY_DIR}/server-man)
    set(SERVER_MAN_PAGES)
    foreach(page quarn-server quarn-config-server)
        add_custom_command(OUTPUT ${SERVER_MAN_OUT}/${page}.1.gz
            COMMAND ${CMAKE_COMMAND} -E make_directory ${SERVER_MAN_OUT}
            COMMAND gzip -9 -n -c ${SERVER_PACKAGING}/${page}.1 > ${SERVER_MAN_OUT}/${page}.1.gz
            DEPENDS ${SERVER_PACKAGING}/${page}.1 VERBATIM)
        list(APPEND SERVER_MAN_PAGES ${SERVER_MAN_OUT}/${page}.1.gz)
    endforeach()
    add_custom_target(quarn_server_man ALL DEPENDS ${SERVER_MAN_PAGES})

    install(TARGETS quarn-server quarn-config-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT server)
    # Found from the program's own place: <prefix>/bin/../share/quarn-server.
    install(FILES ${QUARN_DATA_DIR}/achievements.json.kvz DESTINATION ${CMAKE_INSTALL_DATADIR}/quarn-server
        COMPONENT server)
    install(FILES ${SERVER_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT server)
endif()
