# Installs the build into a scratch prefix and builds the outside project in
# downstream/ against it, both ways another build would find it: through the
# CMake package and through pkg-config. Each way, the Counter of that project
# is linked with the installed scoreprobe.o, run and checked.
#   BUILD, WORK, SOURCE, GENERATOR, CC, CXX, LIBDIR, SANITIZE (flags, may be empty)
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
set(expected " Score is 78\n Score is 80\n")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect what actual wanted)
  if(NOT actual STREQUAL wanted)
    message(FATAL_ERROR "${what} printed\n'${actual}'\ninstead of\n'${wanted}'")
  endif()
endfunction()

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

# Through the CMake package.
run("configuring the outside project" ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX}
    "-DCMAKE_EXE_LINKER_FLAGS=${SANITIZE}")
run("building the outside project" ${CMAKE_COMMAND} --build ${WORK}/build)
run("the probe of the CMake package" ${WORK}/build/probe)
expect("the probe of the CMake package" "${out}" "${expected}")
file(WRITE ${WORK}/answers "y\nn\ny\ny\nn\n")
execute_process(COMMAND ${WORK}/build/trick INPUT_FILE ${WORK}/answers OUTPUT_VARIABLE trick RESULT_VARIABLE result)
string(REGEX MATCH "[^\n]*\n$" last "${trick}")
expect("the card trick of the CMake package (status ${result})" "${last}" "Your number is 13\n")

# Through pkg-config, as a build without CMake would: compile with --cflags,
# link with the C driver and --libs.
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
run("pkg-config --cflags" pkg-config --cflags orvanta-scoreprobe)
separate_arguments(cflags UNIX_COMMAND "${out}")
run("pkg-config --libs" pkg-config --libs orvanta-scoreprobe)
separate_arguments(libs UNIX_COMMAND "${out}")
separate_arguments(sanitize UNIX_COMMAND "${SANITIZE}")
run("compiling the Counter with --cflags" ${CXX} -std=c++20 ${cflags} -c ${SOURCE}/counter.cpp -o ${WORK}/counter.o)
run("linking with --libs" ${CC} ${WORK}/counter.o ${libs} ${sanitize} -o ${WORK}/probe)
run("the probe of pkg-config" ${WORK}/probe)
expect("the probe of pkg-config" "${out}" "${expected}")
