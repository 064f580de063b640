# Resources compiled into the program: every file under qml/, images/ and fonts/,
# plus the compiled translations. The .qrc is generated so new files need no edit here.
file(GLOB_RECURSE ZV_RES_FILES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
  ${CMAKE_SOURCE_DIR}/qml/* ${CMAKE_SOURCE_DIR}/images/* ${CMAKE_SOURCE_DIR}/fonts/*)
list(FILTER ZV_RES_FILES EXCLUDE REGEX "(README|NOTICE|\\.gitkeep|\\.md)$")
set(ZV_QRC "<RCC>\n  <qresource prefix=\"/\">\n")
foreach(f IN LISTS ZV_RES_FILES)
  string(APPEND ZV_QRC "    <file alias=\"${f}\">${CMAKE_SOURCE_DIR}/${f}</file>\n")
endforeach()
string(APPEND ZV_QRC "  </qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/zentrava.qrc CONTENT "${ZV_QRC}" @ONLY)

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
add_dependencies(zv_resources zv_translations)
target_link_libraries(zv_resources PUBLIC Qt5::Core)
