# Builds for i386 with Debian's i686-linux-gnu cross compiler; runs under qemu-i386.
set(CMAKE_SYSTEM_PROCESSOR i386)
set(ORVANTA_TRIPLE i686-linux-gnu)
set(ORVANTA_QEMU i386)
# The programs run with the system's own i386 libraries (multiarch): under
# qemu-user, a child of fork that runs with the cross compiler's copy of the C
# library hangs before it can exec.
if(NOT EXISTS /lib/ld-linux.so.2 OR NOT EXISTS /usr/lib/i386-linux-gnu/libstdc++.so.6)
  message(FATAL_ERROR "no i386 libraries to run the programs with: "
                      "dpkg --add-architecture i386, then install libc6:i386 libstdc++6:i386")
endif()
set(ORVANTA_CROSS_ROOT /)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
