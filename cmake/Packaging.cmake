# `cpack -G DEB` in the build folder: a Debian package of the window, the tool and their
# desktop files, installed under /usr. Library dependencies come from dpkg-shlibdeps; what
# the program loads without linking (fonts for PDF reports and the window) is named here.

set(CPACK_PACKAGE_NAME reelkeeper)
set(CPACK_PACKAGE_VENDOR "The Reelkeeper developers")
set(CPACK_PACKAGE_CONTACT "The Reelkeeper developers <developers@reelkeeper.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalog of a home DVD collection")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Reelkeeper keeps the catalog of a home DVD collection in one window: records, studios, "
    "stores, reviews and loans, reports printed as PDF, counts and search, kept in one XML "
    "catalog file. reelkeeper-tool reads the same files from the command line.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.reelkeeper.example/catalogue")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, xdg-utils")
include(CPack)
