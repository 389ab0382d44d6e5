# Run as a CTest test, one per layer (cmake -P): the compiler, given the layer's own include
# directories, must find every private header of the layer's folders and none of any other
# layer's, and the layer's sources must name a private header by its bare name only, since a
# path ("../reader/...") would reach past the include roots.
#   COMPILER     the C++ compiler
#   INCLUDES     the layer's include directories, joined by "|"
#   SOURCE_ROOT  ov-engine/src
#   OWN          the layer's folders, joined by "|"
#   OTHERS       the other layers' folders, joined by "|"
#   WORK         a folder for the probe sources
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" own "${OWN}")
string(REPLACE "|" ";" others "${OTHERS}")
set(flags)
foreach(dir ${includes})
  list(APPEND flags -I${dir})
endforeach()
file(MAKE_DIRECTORY ${WORK})
set(failures)

# The probe would pass vacuously if it missed the layer's own roots.
set(probe "")
foreach(folder ${own})
  file(GLOB headers RELATIVE ${SOURCE_ROOT}/${folder} ${SOURCE_ROOT}/${folder}/*.hpp)
  foreach(header ${headers})
    string(APPEND probe "#if !__has_include(\"${header}\")\n#error own private header ${folder}/${header} not found\n#endif\n")
  endforeach()
endforeach()
file(WRITE ${WORK}/own.cpp "${probe}")
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} ${WORK}/own.cpp
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code EQUAL 0)
  list(APPEND failures "the layer's own private headers:\n${out}")
endif()

set(probed 0)
foreach(folder ${others})
  file(GLOB headers RELATIVE ${SOURCE_ROOT}/${folder} ${SOURCE_ROOT}/${folder}/*.hpp)
  foreach(header ${headers})
    # Both the bare name and the name under the folder, as the one shared root allowed.
    foreach(name ${header} ${folder}/${header})
      string(MAKE_C_IDENTIFIER ${name} stem)
      file(WRITE ${WORK}/${stem}.cpp "#include \"${name}\"\n")
      execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} ${WORK}/${stem}.cpp
                      RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
      string(REPLACE "." "\\." pattern ${name})
      # g++: "x.hpp: No such file or directory"; clang: "'x.hpp' file not found".
      if(code EQUAL 0 OR NOT out MATCHES "${pattern}(: No such file|' file not found)")
        list(APPEND failures "#include \"${name}\" reaches another layer's private header:\n${out}")
      endif()
      math(EXPR probed "${probed} + 1")
    endforeach()
  endforeach()
endforeach()
if(probed EQUAL 0)
  list(APPEND failures "no private header of another layer was found to probe")
endif()

foreach(folder ${own})
  file(GLOB sources ${SOURCE_ROOT}/${folder}/*.cpp ${SOURCE_ROOT}/${folder}/*.hpp)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      if(line MATCHES "\"([^\"]*/[^\"]*)\"" AND NOT CMAKE_MATCH_1 MATCHES "^ov/[^/]+$")
        list(APPEND failures "${source}: ${line}: names a header by a path (a private header goes by its bare name, a public one as ov/<name>.hpp)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" message)
  message(FATAL_ERROR "${message}")
endif()
message(STATUS "${probed} private headers of other layers not found; own headers found")
