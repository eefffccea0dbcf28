# Renders every manual page with groff, all warnings on, for a terminal and for
# print, and fails on a single warning. Run in the folder that holds man1/ and
# man3/, so that the .so requests of the shared pages resolve as man resolves
# them.
file(GLOB pages RELATIVE ${MANDIR} ${MANDIR}/man*/*.[0-9])
list(LENGTH pages count)
if(count LESS 9)
  message(FATAL_ERROR "only ${count} pages found in ${MANDIR}: ${pages}")
endif()
# The kit of object units renders its page with -rkit=1 (see tools/kit).
foreach(page ${pages} man3/orvanta-objects.3:kit)
  string(REPLACE ":kit" "" file ${page})
  set(register "")
  if(page MATCHES ":kit$")
    set(register -rkit=1)
  endif()
  foreach(device utf8 ps)
    execute_process(COMMAND groff -man -ww ${register} -z -T${device} ${file}
                    WORKING_DIRECTORY ${MANDIR}
                    RESULT_VARIABLE result ERROR_VARIABLE warnings)
    if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
      message(SEND_ERROR "${page} (-T${device}): status ${result}\n${warnings}")
    endif()
  endforeach()
endforeach()
