# Builds for armhf with Debian's arm-linux-gnueabihf cross compiler; runs under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ORVANTA_TRIPLE arm-linux-gnueabihf)
set(ORVANTA_QEMU arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
