# The program directory holds the tools the program runs by absolute path.
find_program(ZV_OPENVPN openvpn PATHS /usr/sbin /sbin REQUIRED)
find_program(ZV_UNZIP unzip REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/bin/ovpn/x86 ${CMAKE_BINARY_DIR}/bin/utils)
file(CREATE_LINK ${ZV_OPENVPN} ${CMAKE_BINARY_DIR}/bin/ovpn/x86/openvpn.exe SYMBOLIC)
file(CREATE_LINK ${ZV_UNZIP} ${CMAKE_BINARY_DIR}/bin/utils/unzip.exe SYMBOLIC)

# The country names the status header shows in Russian. The program reads them from
# utils/countries/ru/countries.json below its working directory, so the file sits in the program
# directory (where the program runs from) and scripts/run links it into its run folder. Made from
# the iso-codes list and its Russian catalogue (see scripts/setup and NOTICE).
set(ZV_ISO_COUNTRIES /usr/share/iso-codes/json/iso_3166-1.json)
set(ZV_ISO_COUNTRIES_RU /usr/share/locale/ru/LC_MESSAGES/iso_3166-1.mo)
foreach(src ${ZV_ISO_COUNTRIES} ${ZV_ISO_COUNTRIES_RU})
  if(NOT EXISTS ${src})
    message(FATAL_ERROR "${src} is missing; run scripts/setup")
  endif()
endforeach()
set(ZV_COUNTRIES_RU ${CMAKE_BINARY_DIR}/bin/utils/countries/ru/countries.json)
add_custom_command(OUTPUT ${ZV_COUNTRIES_RU}
  COMMAND zv-resgen countries ${ZV_ISO_COUNTRIES} ${ZV_ISO_COUNTRIES_RU} ${ZV_COUNTRIES_RU}
  DEPENDS zv-resgen ${ZV_ISO_COUNTRIES} ${ZV_ISO_COUNTRIES_RU} VERBATIM)
add_custom_target(zv_countries ALL DEPENDS ${ZV_COUNTRIES_RU})
# Whatever runs the program's code (the program, the tests) has the file next to it.
add_dependencies(zv_resources zv_countries)
