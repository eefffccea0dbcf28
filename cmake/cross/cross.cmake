# What every cross build shares: Debian's cross compiler for ORVANTA_TRIPLE, the
# target's own libraries where that compiler keeps them, and qemu-user to run
# what is built. The file for each architecture sets ORVANTA_TRIPLE and
# ORVANTA_QEMU (the qemu-user name of the architecture), and may set
# ORVANTA_CROSS_ROOT to run the programs with other libraries, then includes
# this one.
set(CMAKE_SYSTEM_NAME Linux)

# GoogleTest is built for the target as a subproject whose warnings stay its
# own (add_subdirectory SYSTEM), which CMake offers from 3.25 on.
if(CMAKE_VERSION VERSION_LESS 3.25)
  message(FATAL_ERROR "the architecture builds need CMake 3.25 or newer, and this is ${CMAKE_VERSION}")
endif()

if(NOT ORVANTA_CROSS_ROOT)
  set(ORVANTA_CROSS_ROOT /usr/${ORVANTA_TRIPLE})
endif()
find_program(ORVANTA_CROSS_CXX ${ORVANTA_TRIPLE}-g++)
if(NOT ORVANTA_CROSS_CXX)
  message(FATAL_ERROR "no ${ORVANTA_TRIPLE}-g++: install g++-${ORVANTA_TRIPLE}")
endif()
find_program(ORVANTA_QEMU_PROGRAM qemu-${ORVANTA_QEMU}-static)
if(NOT ORVANTA_QEMU_PROGRAM)
  message(FATAL_ERROR "no qemu-${ORVANTA_QEMU}-static: install qemu-user-static")
endif()

set(CMAKE_C_COMPILER ${ORVANTA_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ORVANTA_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${ORVANTA_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs are dynamic: qemu-user finds the target's loader and C library
# under QEMU_LD_PREFIX, and passes the variable on to every program the tests
# start, which the kernel hands to qemu-user again (see tools/binfmt).
# ORVANTA_TESTS_ON_TARGET builds the tests to run on a system of the target
# instead (a chroot or container of that architecture), whose own loader and
# libraries the programs find as they stand, however its kernel runs them.
if(NOT ORVANTA_TESTS_ON_TARGET)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env QEMU_LD_PREFIX=${ORVANTA_CROSS_ROOT} ${ORVANTA_QEMU_PROGRAM})
endif()
