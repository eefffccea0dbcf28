# Runs cmake --install into a scratch prefix and checks that the eight programs,
# the two object units, the Counter contract's two headers, the files that let other
# builds find them, the manual pages and the licence are where MAINTAINING.md
# says, that the installed object units name no folder of this build, and that
# an installed program runs.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected)
foreach(program orvanta62 orvanta63 orvanta64 binary spawnwait roundtrip killcount exchange)
  list(APPEND expected bin/${program})
endforeach()
list(APPEND expected ${LIBDIR}/orvanta/binary.o ${LIBDIR}/orvanta/scoreprobe.o
     ${INCLUDEDIR}/orvanta/scoreprobe.h ${INCLUDEDIR}/orvanta/scoreprobe_checks.h
     ${LIBDIR}/cmake/orvanta/orvantaConfig.cmake ${LIBDIR}/cmake/orvanta/orvantaConfigVersion.cmake
     ${LIBDIR}/pkgconfig/orvanta-scoreprobe.pc ${DOCDIR}/LICENSE)
foreach(page orvanta62 orvanta63 orvanta64 binary spawnwait roundtrip killcount exchange)
  list(APPEND expected ${MANDIR}/man1/${page}.1)
endforeach()
foreach(page orvanta-objects binary.o scoreprobe.o)
  list(APPEND expected ${MANDIR}/man3/${page}.3)
endforeach()

file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()
execute_process(COMMAND ${PREFIX}/bin/exchange OUTPUT_VARIABLE out RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT out STREQUAL "The swapped numbers are 2 1 \n")
  message(FATAL_ERROR "the installed exchange printed '${out}' with status ${result}")
endif()
# A sanitizer's checks carry their source file's name as it was compiled, but a
# sanitized build is not one to hand out.
if(NOT SANITIZED)
  foreach(unit binary.o scoreprobe.o)
    file(STRINGS ${PREFIX}/${LIBDIR}/orvanta/${unit} named REGEX "${SOURCE}|${BUILD}")
    if(named)
      message(FATAL_ERROR "the installed ${unit} names a folder of this build: ${named}")
    endif()
  endforeach()
endif()
