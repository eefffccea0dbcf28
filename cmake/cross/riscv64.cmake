# Builds for riscv64 with Debian's riscv64-linux-gnu cross compiler; runs under qemu-riscv64.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(ORVANTA_TRIPLE riscv64-linux-gnu)
set(ORVANTA_QEMU riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
