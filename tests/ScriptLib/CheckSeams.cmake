# Run by ctest (cmake -P): the script engine's folders include each other only at their seams.
# A file in compile/ includes from run/ only the module it fills (Zu_ScriptModule.h), and from
# builtins/ only the function object, in the function compiler; builtins/ includes from run/
# only what a host includes. ROOT is the source tree; with SELF_TEST=ON the check runs on a small
# tree of its own under WORK and must find exactly the two includes planted there.
cmake_minimum_required(VERSION 3.20)

set(compile_allowed run/Zu_ScriptModule.h Zu_FunctionCompiler.cpp:builtins/Zu_JFunctionObject.h)
set(builtins_allowed run/Zu_ScriptModule.h run/Zu_ScriptModuleContext.h run/Zu_ScriptScope.h
    run/Zu_ScriptTypes.h run/Zu_ParseErrorObject.h)

# Appends "FILE: INCLUDE" to the parent's `faults` for each include from the folders in
# `guarded` that `allowed` does not list, for every source of ScriptLib/<folder>.
function(check_folder root folder guarded allowed)
    file(GLOB sources ${root}/ScriptLib/${folder}/*.h ${root}/ScriptLib/${folder}/*.cpp
         ${root}/ScriptLib/${folder}/*.def)
    foreach(source ${sources})
        get_filename_component(name ${source} NAME)
        file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
        foreach(line ${lines})
            string(REGEX REPLACE "^[^\"<]*[\"<]([^\">]*)[\">].*$" "\\1" path "${line}")
            if(NOT path MATCHES "(^|/)(${guarded})/([^/]+)$")
                continue()
            endif()
            set(target "${CMAKE_MATCH_2}/${CMAKE_MATCH_3}")
            if(NOT target IN_LIST allowed AND NOT "${name}:${target}" IN_LIST allowed)
                list(APPEND faults "ScriptLib/${folder}/${name}: ${path}")
            endif()
        endforeach()
    endforeach()
    set(faults "${faults}" PARENT_SCOPE)
endfunction()

function(check_tree root)
    set(faults)
    check_folder(${root} compile "run|builtins" "${compile_allowed}")
    check_folder(${root} builtins "run" "${builtins_allowed}")
    set(faults "${faults}" PARENT_SCOPE)
endfunction()

if(SELF_TEST)
    set(root ${WORK}/seams)
    file(REMOVE_RECURSE ${root})
    file(WRITE ${root}/ScriptLib/compile/Zu_FunctionCompiler.cpp
         "#include \"ScriptLib/run/Zu_ScriptModule.h\"\n#include \"ScriptLib/builtins/Zu_JFunctionObject.h\"\n")
    file(WRITE ${root}/ScriptLib/compile/Zu_ExprCompiler.cpp
         "#include \"ScriptLib/compile/Zu_ExprOp.h\"\n  #  include \"../builtins/Zu_JFunctionObject.h\"\n")
    file(WRITE ${root}/ScriptLib/builtins/Zu_JArrayObject.cpp
         "#include \"ScriptLib/run/Zu_ScriptScope.h\"\n#include \"ScriptLib/run/Zu_ExecFrame.h\"\n")
    check_tree(${root})
    set(expected "ScriptLib/builtins/Zu_JArrayObject.cpp: ScriptLib/run/Zu_ExecFrame.h"
        "ScriptLib/compile/Zu_ExprCompiler.cpp: ../builtins/Zu_JFunctionObject.h")
    list(SORT faults)
    if(NOT faults STREQUAL expected)
        message(FATAL_ERROR "the check found '${faults}', not '${expected}'")
    endif()
    return()
endif()

check_tree(${ROOT})
if(faults)
    string(REPLACE ";" "\n  " text "${faults}")
    message(FATAL_ERROR "includes across the engine's seams:\n  ${text}")
endif()
