# Builds for i386 with Debian's i686-linux-gnu cross compiler; runs under qemu-i386.
set(CMAKE_SYSTEM_PROCESSOR i386)
set(ORVANTA_TRIPLE i686-linux-gnu)
set(ORVANTA_QEMU i386)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
