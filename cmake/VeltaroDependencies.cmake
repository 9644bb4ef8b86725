# Qt and the C libraries every layer may use. Found once here.
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Pdf TextToSpeech Svg)
find_package(PkgConfig REQUIRED)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
find_library(XLSXWRITER_LIBRARY NAMES xlsxwriter REQUIRED)
find_path(XLSXWRITER_INCLUDE_DIR NAMES xlsxwriter.h REQUIRED)
add_library(xlsxwriter::xlsxwriter UNKNOWN IMPORTED)
set_target_properties(xlsxwriter::xlsxwriter PROPERTIES
  IMPORTED_LOCATION ${XLSXWRITER_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${XLSXWRITER_INCLUDE_DIR})

find_file(NANUM_GOTHIC_REGULAR NanumGothic.ttf PATHS /usr/share/fonts/truetype/nanum REQUIRED NO_DEFAULT_PATH)
find_file(NANUM_GOTHIC_BOLD NanumGothicBold.ttf PATHS /usr/share/fonts/truetype/nanum REQUIRED NO_DEFAULT_PATH)
