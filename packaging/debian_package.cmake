# The Debian package, made by CPack: cmake --build build --target package, or cpack -G DEB in the build tree.
# It holds what the install rules install; the simulated editor and the test programs have none.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${GY_APP_NAME})
set(CPACK_PACKAGE_VENDOR Kordane)
set(CPACK_PACKAGE_CONTACT "Gyrot USB Editor maintainers <gyusb-editor@kordane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the Gyrot wireless motion controller")
set(CPACK_PACKAGE_DESCRIPTION
  "A ring worn on the hand sends its motion on three axes by radio to a USB
receiver stick, which turns it into MIDI with a preset and keeps presets in
128 memory slots. This editor finds the receivers that are plugged in, edits
a preset with knobs and gauges, shows the live values, sends each module as
it is edited, burns presets, saves and loads preset files and updates the
receiver's firmware.

The package also holds gyusb-tool, which reads, writes and converts preset
files and checks firmware files from the command line, and a udev rule that
gives the user at the machine access to the receiver.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.kordane.example)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps sees only the symbols; the firmware downloads also need the
# option names libcurl learned in 7.85.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0)")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_BINARY_DIR}/packaging/deb/postinst ${CMAKE_BINARY_DIR}/packaging/deb/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
