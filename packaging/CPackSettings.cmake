# The Debian package quorvan_<version>_<arch>.deb, a native package installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvan Developers <developers@quorvan.org>")
set(CPACK_PACKAGE_VENDOR "Quorvan Developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personnel records, attendance and payroll for a personnel office")
set(CPACK_PACKAGE_DESCRIPTION
"A desktop program for a company's personnel office (人事管理系统): the employee
register, training courses, monthly attendance, leave, housing and insurance
benefits, party membership and union activities, and the monthly salary with
social insurance, housing fund, union fee and income tax.

Four query screens filter the records and write the listed rows into
spreadsheet workbooks through LibreOffice Calc. The data lives in an embedded
database in the user's own folder or on a shared PostgreSQL server; a setup
dialog prepares either on the first start from the menu.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# Depends: what the programs and the plugin link (the plugin's UNO runtime is
# looked up in the office's program folder), and what they load unseen: the
# toolkit's platform plugins and a CJK font (SQLite and libpq come through shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${LIBREOFFICE_DIR}/program)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, fonts-arphic-uming | fonts-wqy-microhei")
# Without the office only the export says that it cannot run.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-calc-nogui | libreoffice-calc, xdg-utils")
# Provider ODBC loads Qt's ODBC driver over unixODBC; the database drivers are the site's choice.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${CPACK_DEBIAN_PACKAGE_RECOMMENDS}, libqt6sql6-odbc, unixodbc")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "odbc-postgresql, libsqliteodbc")

# The package goes to the folder cpack runs in, or to the one -B names, and the
# staging tree stays in the build folder: cpack makes nothing but the .deb.
set(CPACK_QUORVAN_STAGING_DIRECTORY ${CMAKE_BINARY_DIR}/cpack)
set(CPACK_PACKAGE_DIRECTORY ${CPACK_QUORVAN_STAGING_DIRECTORY})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackProjectConfig.cmake)
