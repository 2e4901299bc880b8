# cmake -DIN=icon.png -DOUT=window_icon_data.cpp -P embed_icon.cmake: the
# window's icon as bytes in the program, so a task bar shows it without an
# installed desktop entry.
file(READ ${IN} hex HEX)
string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "// Made from ${IN} by packaging/embed_icon.cmake.\n#include <cstddef>\n\n"
     "namespace knuffix::platform::hosts {\n"
     "extern const unsigned char kWindowIconPng[] = {${bytes}};\n"
     "extern const size_t kWindowIconPngSize = sizeof kWindowIconPng;\n"
     "}  // namespace knuffix::platform::hosts\n")
