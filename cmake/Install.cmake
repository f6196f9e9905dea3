# What `cmake --install` lays out, and the packages CPack makes of it. The client carries its QML,
# fonts and icons inside the executable (Qt resources), so a prefix needs only the programs, the
# desktop entry and icon, and the licence texts.
include(GNUInstallDirs)

install(TARGETS zefamo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
# The demo portal ships alongside, so that an installed client can be tried without the real server.
install(TARGETS zefamo-devportal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)

install(FILES
    ${PROJECT_SOURCE_DIR}/assets/licenses/Qt-LGPL-3.0.txt
    ${PROJECT_SOURCE_DIR}/assets/licenses/QCoro-MIT.txt
    ${PROJECT_SOURCE_DIR}/assets/licenses/nlohmann-json-MIT.txt
    ${PROJECT_SOURCE_DIR}/assets/licenses/QtKeychain-BSD-2-Clause.txt
    ${PROJECT_SOURCE_DIR}/assets/fonts/Vazirmatn-OFL.txt
    ${PROJECT_SOURCE_DIR}/assets/fonts/MaterialIcons-LICENSE.txt
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/licenses COMPONENT client)

if(WIN32)
    # The icon the system's toasts show beside the client's name.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/zefamo.ico
            DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
    # The Qt libraries, plugins and QML modules the executable and its audio module need, next to them.
    find_program(ZEFAMO_WINDEPLOYQT windeployqt HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
    install(CODE "
        execute_process(COMMAND \"${ZEFAMO_WINDEPLOYQT}\" --release --no-translations
                                --qmldir \"${PROJECT_SOURCE_DIR}/src\"
                                \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zefamo.exe\"
                                \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zefamo-audio.dll\"
                        RESULT_VARIABLE deployed)
        if(NOT deployed EQUAL 0)
            message(FATAL_ERROR \"windeployqt failed\")
        endif()" COMPONENT client)
elseif(UNIX)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/ir.zefa.student.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/ir.zefa.student.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps COMPONENT client)
endif()

set(CPACK_PACKAGE_NAME "zefamo")
set(CPACK_PACKAGE_VENDOR "Zefa")
set(CPACK_PACKAGE_CONTACT "${ZEFAMO_SUPPORT_EMAIL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Zefamo, the student client of the institute's learning portal")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Zefamo")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/assets/licenses/Qt-LGPL-3.0.txt")
set(CPACK_COMPONENTS_ALL client)

# Debian: library dependencies come from dpkg-shlibdeps; the QML modules, media back-end and secret
# service and SQLite driver that Qt loads at run time are named here.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${ZEFAMO_BUILD_NUMBER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "education")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qml6-module-qtqml, qml6-module-qtqml-workerscript, qml6-module-qtquick, qml6-module-qtquick-controls, \
qml6-module-qtquick-layouts, qml6-module-qtquick-templates, qml6-module-qtquick-window, \
qml6-module-qtquick-dialogs, qml6-module-qtmultimedia, qml6-module-qt-labs-folderlistmodel, \
gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-pulseaudio, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, xdg-utils")

# Windows: an NSIS installer with a Start menu entry.
set(CPACK_NSIS_DISPLAY_NAME "Zefamo")
set(CPACK_NSIS_PACKAGE_NAME "Zefamo")
set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/packaging/windows/zefamo.ico")
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\zefamo.exe")
set(CPACK_NSIS_MENU_LINKS "bin/zefamo.exe" "Zefamo")
if(WIN32)
    set(CPACK_GENERATOR "NSIS")
else()
    set(CPACK_GENERATOR "DEB")
endif()
set(CPACK_DEB_COMPONENT_INSTALL OFF)
include(CPack)
