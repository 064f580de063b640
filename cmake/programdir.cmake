# The program directory holds the tools the program runs by absolute path.
find_program(ZV_OPENVPN openvpn PATHS /usr/sbin /sbin REQUIRED)
find_program(ZV_UNZIP unzip REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/bin/ovpn/x86 ${CMAKE_BINARY_DIR}/bin/utils)
file(CREATE_LINK ${ZV_OPENVPN} ${CMAKE_BINARY_DIR}/bin/ovpn/x86/openvpn.exe SYMBOLIC)
file(CREATE_LINK ${ZV_UNZIP} ${CMAKE_BINARY_DIR}/bin/utils/unzip.exe SYMBOLIC)
