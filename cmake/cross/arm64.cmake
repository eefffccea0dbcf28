# Builds for arm64 with Debian's aarch64-linux-gnu cross compiler; runs under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ORVANTA_TRIPLE aarch64-linux-gnu)
set(ORVANTA_QEMU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
