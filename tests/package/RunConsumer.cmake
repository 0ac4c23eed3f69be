# Run by ctest (cmake -P): the installed package, and the consumer project built against it.
#   MODE=install    BUILD PREFIX: installs the build into PREFIX, a fresh folder, and runs the
#                   installed mkscript
#   MODE=cmake      PREFIX WORK CXX GENERATOR MAKE: configures and builds the consumer by
#                   find_package
#   MODE=pkgconfig  PREFIX LIBDIR WORK CXX PKG_CONFIG: compiles it with what pkg-config gives
# Each then checks that the program prints EXPECTED for SCRIPT.
cmake_minimum_required(VERSION 3.20)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        string(REPLACE ";" " " line "${ARGN}")
        message(FATAL_ERROR "${line}: ${status}\n${out}${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect_output)
    run(${ARGN})
    if(NOT out STREQUAL "${EXPECTED}\n")
        message(FATAL_ERROR "${ARGN} printed '${out}', not '${EXPECTED}'")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(MODE STREQUAL "install")
    file(REMOVE_RECURSE ${PREFIX})
    run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX})
    file(WRITE ${WORK}/script.js "${SCRIPT}")
    expect_output(${PREFIX}/bin/mkscript ${WORK}/script.js)
elseif(MODE STREQUAL "cmake")
    run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${WORK} -G ${GENERATOR}
        -DCMAKE_MAKE_PROGRAM=${MAKE} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${PREFIX}
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
    run(${CMAKE_COMMAND} --build ${WORK})
    expect_output(${WORK}/consumer "${SCRIPT}")
elseif(MODE STREQUAL "pkgconfig")
    set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
    run(${PKG_CONFIG} --cflags --libs marrowkit)
    separate_arguments(flags UNIX_COMMAND "${out}")
    run(${CXX} -std=c++20 ${CMAKE_CURRENT_LIST_DIR}/consumer.cpp ${flags}
        -Wl,-rpath,${PREFIX}/${LIBDIR} -o ${WORK}/consumer)
    expect_output(${WORK}/consumer "${SCRIPT}")
else()
    message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
