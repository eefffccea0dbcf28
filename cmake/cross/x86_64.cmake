# Builds for x86-64 with Debian's x86_64-linux-gnu cross compiler, as a machine
# of another architecture has it (tools/kit on arm64); runs under qemu-x86_64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORVANTA_TRIPLE x86_64-linux-gnu)
set(ORVANTA_QEMU x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
