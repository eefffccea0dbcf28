# Builds for s390x with Debian's s390x-linux-gnu cross compiler; runs under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ORVANTA_TRIPLE s390x-linux-gnu)
set(ORVANTA_QEMU s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
