# Resources compiled into the program: every file under qml/, images/ and fonts/,
# plus the compiled translations. The .qrc is generated so new files need no edit here.
# images/png-src/ holds the SVG sources of pictures the pages load as PNG; they are
# rendered at build time (below) and not compiled in themselves.
file(GLOB_RECURSE ZV_RES_FILES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
  ${CMAKE_SOURCE_DIR}/qml/* ${CMAKE_SOURCE_DIR}/images/* ${CMAKE_SOURCE_DIR}/fonts/*)
list(FILTER ZV_RES_FILES EXCLUDE REGEX "(README|NOTICE|\\.gitkeep|\\.md)$")
list(FILTER ZV_RES_FILES EXCLUDE REGEX "^images/png-src/")
set(ZV_QRC "<RCC>\n  <qresource prefix=\"/\">\n")
foreach(f IN LISTS ZV_RES_FILES)
  string(APPEND ZV_QRC "    <file alias=\"${f}\">${CMAKE_SOURCE_DIR}/${f}</file>\n")
endforeach()

# Generated resources: files copied or made at build time from installed Debian
# packages (see scripts/setup and NOTICE), under the same alias paths as the source tree.
set(ZV_GENRES_DIR ${CMAKE_BINARY_DIR}/genres)
set(ZV_GENRES_FILES)

# Fonts: copied from fonts-roboto-unhinted and fonts-font-awesome.
set(ZV_ROBOTO_DIR /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF)
set(ZV_AWESOME_TTF /usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf)
foreach(pair "${ZV_ROBOTO_DIR}/Roboto-Regular.ttf|Roboto-Regular.ttf"
             "${ZV_ROBOTO_DIR}/Roboto-Bold.ttf|Roboto-Bold.ttf"
             "${ZV_AWESOME_TTF}|AwesomeRegular.ttf")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 src)
  list(GET pair 1 dst)
  if(NOT EXISTS ${src})
    message(FATAL_ERROR "Font ${src} is missing; run scripts/setup")
  endif()
  add_custom_command(OUTPUT ${ZV_GENRES_DIR}/fonts/${dst}
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${ZV_GENRES_DIR}/fonts/${dst}
    DEPENDS ${src} VERBATIM)
  list(APPEND ZV_GENRES_FILES fonts/${dst})
endforeach()

# Build-time helper: scales flags, renders SVG to PNG.
add_executable(zv-resgen ${CMAKE_SOURCE_DIR}/tools/resgen/resgen.cpp)
target_link_libraries(zv-resgen PRIVATE Qt5::Gui Qt5::Svg)
set_target_properties(zv-resgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/host-tools)

# Country flags, 64 x 48, from iso-flags-png-320x240; both lower- and upper-case names.
set(ZV_FLAGS_SRC /usr/share/iso-flags-png-320x240)
file(GLOB ZV_FLAG_SOURCES ${ZV_FLAGS_SRC}/*.png)
list(FILTER ZV_FLAG_SOURCES EXCLUDE REGEX "/_[^/]*$")
if(NOT ZV_FLAG_SOURCES)
  message(FATAL_ERROR "No flags in ${ZV_FLAGS_SRC}; run scripts/setup")
endif()
set(ZV_FLAG_OUTPUTS)
foreach(src IN LISTS ZV_FLAG_SOURCES)
  get_filename_component(code ${src} NAME_WE)
  string(TOLOWER ${code} lower)
  string(TOUPPER ${code} upper)
  foreach(name ${lower} ${upper})
    list(APPEND ZV_FLAG_OUTPUTS ${ZV_GENRES_DIR}/images/flags64/${name}.png)
    list(APPEND ZV_GENRES_FILES images/flags64/${name}.png)
  endforeach()
endforeach()
add_custom_command(OUTPUT ${ZV_FLAG_OUTPUTS}
  COMMAND zv-resgen flags ${ZV_FLAGS_SRC} ${ZV_GENRES_DIR}/images/flags64 64 48
  DEPENDS zv-resgen ${ZV_FLAG_SOURCES} VERBATIM)

# PNG pictures drawn as SVG in images/png-src/, rendered at their own size.
file(GLOB ZV_PNG_SVGS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/images/png-src/*.svg)
foreach(svg IN LISTS ZV_PNG_SVGS)
  get_filename_component(base ${svg} NAME_WE)
  set(png ${ZV_GENRES_DIR}/images/ui/${base}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND zv-resgen svg ${svg} ${png} 0 0
    DEPENDS zv-resgen ${svg} VERBATIM)
  list(APPEND ZV_GENRES_FILES images/ui/${base}.png)
endforeach()

# The program icon (tray and window) from our logo.
add_custom_command(OUTPUT ${ZV_GENRES_DIR}/zentrava-vpn.ico
  COMMAND zv-resgen svg ${CMAKE_SOURCE_DIR}/images/ui/logo.svg ${ZV_GENRES_DIR}/zentrava-vpn.ico 48 48
  DEPENDS zv-resgen ${CMAKE_SOURCE_DIR}/images/ui/logo.svg VERBATIM)
list(APPEND ZV_GENRES_FILES zentrava-vpn.ico)

foreach(f IN LISTS ZV_GENRES_FILES)
  string(APPEND ZV_QRC "    <file alias=\"${f}\">${ZV_GENRES_DIR}/${f}</file>\n")
endforeach()
string(APPEND ZV_QRC "  </qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/zentrava.qrc CONTENT "${ZV_QRC}" @ONLY)
list(TRANSFORM ZV_GENRES_FILES PREPEND ${ZV_GENRES_DIR}/ OUTPUT_VARIABLE ZV_GENRES_PATHS)
add_custom_target(zv_genres DEPENDS ${ZV_GENRES_PATHS})

file(GLOB ZV_TS_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/translations/*.ts)
set(ZV_QM_FILES)
set(ZV_TR_QRC "<RCC>\n  <qresource prefix=\"/translations\">\n")
foreach(ts IN LISTS ZV_TS_FILES)
  get_filename_component(base ${ts} NAME_WE)
  set(qm ${CMAKE_BINARY_DIR}/translations/${base}.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/translations
    COMMAND Qt5::lrelease -silent ${ts} -qm ${qm}
    DEPENDS ${ts} VERBATIM)
  list(APPEND ZV_QM_FILES ${qm})
  string(APPEND ZV_TR_QRC "    <file alias=\"${base}.qm\">${qm}</file>\n")
endforeach()
string(APPEND ZV_TR_QRC "  </qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/translations.qrc CONTENT "${ZV_TR_QRC}" @ONLY)
add_custom_target(zv_translations DEPENDS ${ZV_QM_FILES})

qt5_add_resources(ZV_RCC_SOURCES ${CMAKE_BINARY_DIR}/generated/zentrava.qrc ${CMAKE_BINARY_DIR}/generated/translations.qrc)
# The resources as their own object library, so UI tests load the real pages.
add_library(zv_resources OBJECT ${ZV_RCC_SOURCES})
add_dependencies(zv_resources zv_translations zv_genres)
target_link_libraries(zv_resources PUBLIC Qt5::Core)
