# What `cmake --install` puts where, and the Debian package of it (`make package`).
#   bin/                      qel-panel, qel-chart-view, qel-sheet-publish
#   lib/, include/qel/        the Qt-free libraries (static) and their headers, as
#                             "folder/file.h" below include/qel
#   lib/cmake/QelMainPicture/ find_package(QelMainPicture): QelMainPicture::QelMainPicture,
#                             the library's controls with the panel runtime and its stand-ins
#   share/qel-mainpicture/    the demo project, the kiosk unit's settings example
#   share/man/man1/           qel-panel.1
#   lib/systemd/system/       the kiosk unit, installed disabled
get_property(qel_libraries GLOBAL PROPERTY QEL_QT_FREE_LIBRARIES)
add_library(qel_mainpicture INTERFACE)
target_link_libraries(qel_mainpicture INTERFACE ${qel_libraries})
set_target_properties(qel_mainpicture PROPERTIES EXPORT_NAME QelMainPicture)

install(TARGETS ${qel_libraries} qel_mainpicture EXPORT QelMainPictureTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(lib ${qel_libraries})
  string(REGEX REPLACE "^qel_" "" folder ${lib})
  install(DIRECTORY src/${folder}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qel/${folder}
          FILES_MATCHING PATTERN "*.h")
endforeach()
set(qel_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/QelMainPicture)
install(EXPORT QelMainPictureTargets NAMESPACE QelMainPicture:: DESTINATION ${qel_cmake_dir})
include(CMakePackageConfigHelpers)
configure_package_config_file(cmake/QelMainPictureConfig.cmake.in
  ${CMAKE_BINARY_DIR}/QelMainPictureConfig.cmake INSTALL_DESTINATION ${qel_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QelMainPictureConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QelMainPictureConfig.cmake
              ${CMAKE_BINARY_DIR}/QelMainPictureConfigVersion.cmake DESTINATION ${qel_cmake_dir})

set(QEL_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/qel-mainpicture)
install(DIRECTORY examples/demo-project DESTINATION ${QEL_SHARE_DIR})
install(FILES packaging/qel-panel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/qel-panel@.service DESTINATION lib/systemd/system)
install(FILES packaging/qel-panel.default DESTINATION ${QEL_SHARE_DIR})
if(TARGET qel-panel)
  install(TARGETS qel-panel qel-chart-view qel-sheet-publish RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The Debian package: its dependencies are what dpkg-shlibdeps finds the programs need.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qel-panel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "QEL panel developers <panel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Main picture of the production data collection for an operator panel")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The main overview screen of a packaging machine's production data collection:
the efficiency and standard pictures, their panel runtime and qel-panel, the Qt 6
program that shows them on the panel or runs them headless, with a kiosk unit.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time by the broker source, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libmosquitto1")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
