# Turns a text file into a C++ source defining one function that returns its contents.
# Run in script mode: cmake -DIN=... -DOUT=... -DFUNC=namespace::Name -P embed.cmake
file(READ "${IN}" text)
string(REGEX MATCH "^(.*)::([^:]+)$" _ "${FUNC}")
set(ns "${CMAKE_MATCH_1}")
set(fn "${CMAKE_MATCH_2}")
file(WRITE "${OUT}.tmp"
  "// Generated from ${IN}; do not edit.\n"
  "#include <QString>\n"
  "namespace ${ns} {\n"
  "QString ${fn}() {\n"
  "    return QString::fromUtf8(R\"EMBED(${text})EMBED\");\n"
  "}\n"
  "} // namespace ${ns}\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
