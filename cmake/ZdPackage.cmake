# `cpack -G DEB` in the build folder: a Debian package of what `cmake --install` puts in place.
set(CPACK_PACKAGE_NAME zonedeck)
set(CPACK_PACKAGE_VENDOR "Morvane")
set(CPACK_PACKAGE_CONTACT "Morvane <info@morvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "operate the Nuvo network audio players of a house")
set(CPACK_PACKAGE_DESCRIPTION
    "Zonedeck finds the Nuvo network audio players of a house and lists them as zones. For the
zone you pick it shows the player's sources, lets you walk the player's menu and start an
item, and offers play, pause, stop, mute and volume, with title, subtitle and cover art of
what plays. zonedeck-project downloads, uploads and inspects the projects of Morvane's
home-automation bus.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ZD_PROJECT_URL}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries the programs link come from dpkg-shlibdeps. Plugins are loaded at run time and
# so not seen there: without libqt6svg6 every picture of the window is empty. The X11 platform
# plugin comes with libqt6gui6; a Wayland session works through XWayland without qt6-wayland.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)
