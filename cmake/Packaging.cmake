# Installs the two programs with a desktop entry, and describes the Debian
# package that `cpack -G DEB` makes from a build folder.
include(GNUInstallDirs)

install(TARGETS charcell charcell-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Qt GUI's part, where the programs look for it: lib/charcell beside bin.
install(TARGETS charcell_qt LIBRARY DESTINATION lib/charcell)
install(FILES packaging/charcell.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/charcell.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The README with the pages it links, where its links find them.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING
  PATTERN "*.md" PATTERN "*.png" PATTERN "*.json" PATTERN "*.in")

# The Python package, where Debian's Python looks: under a prefix ending in
# /usr (the Debian package's, even while CPack stages it) the folder shared by
# every Python 3, under any other (/usr/local) the folder of this version.
if(TARGET charcell_python)
  install(CODE "
    if(CMAKE_INSTALL_PREFIX MATCHES \"/usr$\")
      set(charcell_python_dir lib/python3/dist-packages)
    else()
      set(charcell_python_dir lib/python${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}/dist-packages)
    endif()
    file(INSTALL $<TARGET_FILE:charcell_python> ${CHARCELL_PYTHON_SOURCES} ${CHARCELL_PYTHON_PACKAGE}/_built_for.py
      DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${charcell_python_dir}/charcell\")
  ")
endif()

set(CPACK_PACKAGE_NAME charcell)
set(CPACK_PACKAGE_VENDOR "charcell")
set(CPACK_PACKAGE_CONTACT "charcell developers <charcell@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Prepares pictures of single characters and measures them")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The run-time libraries the programs load, and the window system plug-ins
# Qt needs to open a window at all.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6, libstdc++6, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6charts6 (>= 6.4), libqt6opengl6 (>= 6.4), libqt6openglwidgets6 (>= 6.4), libjpeg62-turbo, qt6-qpa-plugins")
if(LIBURING_FOUND)
  # The batch reads its picture files through io_uring.
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", liburing2")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, fonts-wqy-microhei")
if(TARGET charcell_python)
  # The module is built for this one version of Python; charcell.dask runs on
  # a Dask cluster, charcell.frame gives pandas' frames and charcell.sklearn
  # serves scikit-learn, each imported only when used.
  math(EXPR next_minor "${Python_VERSION_MINOR} + 1")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", python3 (>= ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}), "
    "python3 (<< ${Python_VERSION_MAJOR}.${next_minor}), python3-numpy")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-dask, python3-distributed, python3-pandas, python3-sklearn")
endif()
include(CPack)
