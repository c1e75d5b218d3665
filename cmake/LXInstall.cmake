# What `cmake --install` puts where (GNU install directories), the CMake
# package LXStd that other projects find with find_package(LXStd), and the
# Debian package made by CPack.

include(CMakePackageConfigHelpers)

set(LX_CMAKE_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/LXStd")
set(LX_DATA_DIR "${CMAKE_INSTALL_DATADIR}/glotrix")
set(LX_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/glotrix")
# Qt Designer loads its plug-ins from Qt's plug-in folder. By default the
# plug-in goes to Qt's own relative path below the install prefix, so that a
# /usr install lands where Qt looks; LX_DESIGNER_PLUGIN_DIR chooses another.
set(LX_DESIGNER_PLUGIN_DIR "" CACHE STRING
    "Where the Qt Designer plug-in of the design package is installed (empty: Qt's designer plug-in folder below the prefix)")
set(lx_designer_plugin_dir "${LX_DESIGNER_PLUGIN_DIR}")
if(NOT lx_designer_plugin_dir)
    find_package(Qt6 REQUIRED COMPONENTS Core) # QT6_INSTALL_PLUGINS
    set(lx_designer_plugin_dir "${QT6_INSTALL_PLUGINS}/designer")
endif()

# The library, with the two build tools the CMake functions run.
install(TARGETS LXStd lxrecord lxresscan
        EXPORT LXStdTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS GlotrixEd lxpack lxpreview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET lxxdsg)
    install(TARGETS lxxdsg LIBRARY DESTINATION ${lx_designer_plugin_dir})
    # The package's own packs stand beside the plug-in, where it looks for them.
    install(FILES ${PROJECT_SOURCE_DIR}/ide/lang/RUS.lng ${PROJECT_SOURCE_DIR}/ide/lang/ENU.lng
            DESTINATION ${lx_designer_plugin_dir}/lxxdsg/lang)
    # The plug-in finds libLXStd.so relative to itself unless it is in a system folder.
    if(NOT "${CMAKE_INSTALL_FULL_LIBDIR}" IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
        if(IS_ABSOLUTE "${lx_designer_plugin_dir}")
            set(lx_plugin_full "${lx_designer_plugin_dir}")
        else()
            set(lx_plugin_full "${CMAKE_INSTALL_PREFIX}/${lx_designer_plugin_dir}")
        endif()
        file(RELATIVE_PATH lx_plugin_to_lib "${lx_plugin_full}" "${CMAKE_INSTALL_FULL_LIBDIR}")
        set_target_properties(lxxdsg PROPERTIES INSTALL_RPATH "$ORIGIN/${lx_plugin_to_lib}")
    endif()
endif()

# Public headers, in the folders the sources include them by
# ("runtime/uLexivane.h"), below include/lxstd/.
foreach(dir engine platform runtime)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lxstd/${dir}
            FILES_MATCHING PATTERN "*.h")
endforeach()

# The editor's own packs, read from here by an installed GlotrixEd.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/lang/ DESTINATION ${LX_DATA_DIR}/lang
        FILES_MATCHING PATTERN "*.lng")
# A sample working folder to try the editor on.
install(FILES ${PROJECT_SOURCE_DIR}/examples/packs/ENU.lng ${PROJECT_SOURCE_DIR}/examples/packs/RUS.lng
              ${PROJECT_SOURCE_DIR}/examples/packs/DEU.lng ${PROJECT_SOURCE_DIR}/examples/packs/UKR.lng
              ${PROJECT_SOURCE_DIR}/examples/packs/package.ini
        DESTINATION ${LX_DATA_DIR}/examples/packs)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${LX_DOC_DIR})

# The CMake package: LXStd::LXStd, LXStd::lxrecord, LXStd::lxresscan and the
# build functions, all found relative to the package's own folder.
install(EXPORT LXStdTargets NAMESPACE LXStd:: DESTINATION ${LX_CMAKE_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/LXStdConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/LXStdConfig.cmake
                              INSTALL_DESTINATION ${LX_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/LXStdConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/LXStdConfig.cmake ${PROJECT_BINARY_DIR}/LXStdConfigVersion.cmake
        DESTINATION ${LX_CMAKE_PACKAGE_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/LXStd.cmake DESTINATION ${LX_CMAKE_PACKAGE_DIR}
        RENAME LXStdFunctions.cmake)

# --- Debian package -----------------------------------------------------------
# `cpack -G DEB` in the build folder makes glotrix_<version>_amd64.deb with
# everything above below /usr; its dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glotrix)
set(CPACK_PACKAGE_VENDOR "Glotrix")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Glotrix maintainers <maintainers@users.noreply.c-seed-d27234be.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "localisation toolkit for C++/Qt desktop programs")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://glotrix.example.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Glotrix translates Qt Widgets programs through language packs (.lng): one
file per language holding a tree of named texts.

This package holds the run-time library LXStd with its headers and CMake
package, the translators' editor GlotrixEd, and the command-line tools
lxpack, lxpreview, lxresscan and lxrecord.")
# The library is registered with the ldconfig trigger; the desktop entry, the
# icons and the MIME type reach their caches through the triggers of
# desktop-file-utils, the icon theme and shared-mime-info.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/data/debian/triggers
                                       ${PROJECT_SOURCE_DIR}/data/debian/postinst
                                       ${PROJECT_SOURCE_DIR}/data/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
