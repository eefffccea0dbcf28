# Builds for i386 with Debian's i686-linux-gnu cross compiler; runs under qemu-i386.
set(CMAKE_SYSTEM_PROCESSOR i386)
set(ORVANTA_TRIPLE i686-linux-gnu)
set(ORVANTA_QEMU i386)
# The tests run the programs with the system's own i386 libraries (multiarch):
# under qemu-user, a child of fork that runs with the cross compiler's copy of
# the C library hangs before it can exec.
set(ORVANTA_CROSS_ROOT /)
set(ORVANTA_RUNTIME_FILES /lib/ld-linux.so.2 /usr/lib/i386-linux-gnu/libstdc++.so.6)
set(ORVANTA_RUNTIME_PACKAGES "dpkg --add-architecture i386, then install libc6:i386 libstdc++6:i386")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
