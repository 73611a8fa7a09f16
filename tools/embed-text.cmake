# Writes a text file into a C++ header as a string constant, so that sources kept in their own
# files (the renderer's shaders) are compiled into the program.
#   cmake -DINPUT=render/shaders/lit.frag -DOUTPUT=.../lit.frag.h -P embed-text.cmake
# gives `inline constexpr const char kLitFrag[]` in namespace engine::shaders. A line
#   #include "lighting.glsl"
# is replaced by that file from the input's folder, so shaders share code and each embedded
# source is complete.
file(READ ${INPUT} text)
get_filename_component(folder ${INPUT} DIRECTORY)
string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
foreach(line IN LISTS includes)
  string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" included "${line}")
  if(NOT EXISTS ${folder}/${included})
    message(FATAL_ERROR "${INPUT} includes ${included}, which is not in ${folder}")
  endif()
  file(READ ${folder}/${included} body)
  string(REPLACE "${line}" "${body}" text "${text}")
endforeach()
get_filename_component(file_name ${INPUT} NAME)
string(REGEX REPLACE "[^A-Za-z0-9]+" ";" words "${file_name}")
set(name "k")
foreach(word IN LISTS words)
  string(SUBSTRING ${word} 0 1 first)
  string(SUBSTRING ${word} 1 -1 rest)
  string(TOUPPER ${first} first)
  string(APPEND name ${first}${rest})
endforeach()
if(text MATCHES "\\)glsl\"")
  message(FATAL_ERROR "${INPUT} holds the text that ends the string it is embedded in")
endif()
file(WRITE ${OUTPUT}.tmp
  "// Made from ${file_name} by tools/embed-text.cmake; edit the file, not this.\n"
  "#pragma once\n"
  "namespace engine::shaders {\n"
  "inline constexpr const char ${name}[] = R\"glsl(${text})glsl\";\n"
  "}  // namespace engine::shaders\n")
# Only a real change touches the header, so an unchanged shader rebuilds nothing.
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
