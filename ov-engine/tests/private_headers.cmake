# Run as a CTest test, one per layer (cmake -P): the compiler, given the include
# directories of the layer's own compile line, must find every private header of the
# layer's folders and none of any other layer's; and no source of the layer and none of
# its public headers may name a header by a path, in quotes or in angle brackets, since a
# path ("../reader/...", <reader/...>) would reach past the include roots.
#   COMPILER          the C++ compiler
#   COMPILE_COMMANDS  the build's compile_commands.json
#   TARGET            the layer's target, whose compile line gives the include directories
#   SOURCE_ROOT       the folder of the layers' source folders (ov-engine/src)
#   PUBLIC_HEADERS    the layer's public header folder (include/<layer>/ov)
#   OWN               the layer's folders, joined by "|"
#   OTHERS            the other layers' folders, joined by "|"
#   WORK              a folder for the probe sources
string(REPLACE "|" ";" own "${OWN}")
string(REPLACE "|" ";" others "${OTHERS}")
file(MAKE_DIRECTORY ${WORK})
set(failures)

# The include directories exactly as the compiler gets them for one of the layer's
# objects: every -I, -isystem and -iquote of its compile line.
if(NOT EXISTS "${COMPILE_COMMANDS}")
  message(FATAL_ERROR "no compile commands at ${COMPILE_COMMANDS}")
endif()
string(REPLACE "." "\\." target_pattern "${TARGET}")
file(STRINGS "${COMPILE_COMMANDS}" lines REGEX "\"command\": .*CMakeFiles/${target_pattern}\\.dir/")
list(LENGTH lines count)
if(count EQUAL 0)
  message(FATAL_ERROR "no compile line of ${TARGET} in ${COMPILE_COMMANDS}")
endif()
list(GET lines 0 line)
string(REGEX REPLACE "^[ \t]*\"command\": \"(.*)\",?[ \t]*$" "\\1" command "${line}")
string(REPLACE "\\\"" "\"" command "${command}")
string(REPLACE "\\\\" "\\" command "${command}")
separate_arguments(arguments UNIX_COMMAND "${command}")
set(flags)
set(next)
foreach(argument ${arguments})
  if(next)
    list(APPEND flags ${next} ${argument})
    set(next)
  elseif(argument MATCHES "^-(I|isystem|iquote)$")
    set(next ${argument})
  elseif(argument MATCHES "^-(I|isystem|iquote)(.+)$")
    list(APPEND flags -${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endif()
endforeach()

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

# Every other layer's private header is probed in one run of the preprocessor rather
# than a compiler's run per name: a name the include directories reach prints a line.
set(probed 0)
set(probe "")
foreach(folder ${others})
  file(GLOB headers RELATIVE ${SOURCE_ROOT}/${folder} ${SOURCE_ROOT}/${folder}/*.hpp)
  foreach(header ${headers})
    # Both the bare name and the name under the folder: a root at the folder or at the
    # folder above it would each reach one of them.
    foreach(name ${header} ${folder}/${header})
      string(APPEND probe "#if __has_include(\"${name}\")\nov_reached \"${name}\"\n#endif\n")
      math(EXPR probed "${probed} + 1")
    endforeach()
  endforeach()
endforeach()
file(WRITE ${WORK}/others.cpp "${probe}")
execute_process(COMMAND ${COMPILER} -std=c++20 -E -P ${flags} ${WORK}/others.cpp
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT code EQUAL 0)
  list(APPEND failures "the probe of the other layers' private headers:\n${errors}")
endif()
string(REGEX MATCHALL "ov_reached \"[^\"]*\"" reached "${out}")
foreach(line ${reached})
  string(REGEX REPLACE "^ov_reached \"(.*)\"$" "\\1" name "${line}")
  list(APPEND failures "#include \"${name}\" reaches another layer's private header")
endforeach()
if(probed EQUAL 0)
  list(APPEND failures "no private header of another layer was found to probe")
endif()

# Every include line of a file, in quotes or in angle brackets. A name with a path is
# one that starts with "./" or "../", or whose first folder is a layer's source folder;
# in quotes, any name with a "/" but ov/<name>.hpp. A source may name its layer's private
# headers bare; a public header names public headers (ov/<name>.hpp) and system headers
# only.
set(folders ${own} ${others})
list(JOIN folders "|" folder_names)
function(check_includes file public)
  set(found)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${includes})
    if(NOT line MATCHES "include[ \t]*([\"<])([^\">]*)[\">]")
      continue()
    endif()
    set(delimiter "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    set(path OFF)
    if(name MATCHES "^\\.\\.?/" OR name MATCHES "^(${folder_names})/")
      set(path ON)
    elseif(delimiter STREQUAL "\"" AND name MATCHES "/" AND NOT name MATCHES "^ov/[^/]+$")
      set(path ON)
    endif()
    if(path)
      list(APPEND found "${file}: ${line}: names a header by a path (a private header goes by its bare name, a public one as ov/<name>.hpp)")
    elseif(public AND delimiter STREQUAL "\"" AND NOT name MATCHES "^ov/[^/]+$")
      list(APPEND found "${file}: ${line}: a public header names a private header")
    endif()
  endforeach()
  set(failures ${failures} ${found} PARENT_SCOPE)
endfunction()
foreach(folder ${own})
  file(GLOB sources ${SOURCE_ROOT}/${folder}/*.cpp ${SOURCE_ROOT}/${folder}/*.hpp)
  foreach(source ${sources})
    check_includes(${source} OFF)
  endforeach()
endforeach()
file(GLOB public_headers ${PUBLIC_HEADERS}/*.hpp)
if(NOT public_headers)
  list(APPEND failures "no public header in ${PUBLIC_HEADERS}")
endif()
foreach(header ${public_headers})
  check_includes(${header} ON)
endforeach()

# Each failure on lines of its own, as written: an error message would be wrapped.
if(failures)
  foreach(failure ${failures})
    message(NOTICE "${failure}")
  endforeach()
  list(LENGTH failures count)
  message(FATAL_ERROR "${count} failures above")
endif()
message(STATUS "${probed} private headers of other layers not found; own headers found; no header named by a path")
