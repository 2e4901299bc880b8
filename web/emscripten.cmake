# The web build, with Debian's emscripten: what the browser cannot have
# (the window and terminal hosts, the tools, the packaging) is left out.
set(KNUFFIX_SDL OFF CACHE BOOL "" FORCE)
set(KNUFFIX_TESTS OFF CACHE BOOL "" FORCE)
set(KNUFFIX_BENCH OFF CACHE BOOL "" FORCE)

# A program ends by throwing its exit exception, also from inside an
# Asyncify sleep; JavaScript exceptions carry it (wasm exceptions and
# Asyncify together fail in this binaryen).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# One thread: the board runs on the page's (or node's) main thread.
add_library(Threads::Threads INTERFACE IMPORTED)

# emcc runs its own JavaScript tools with node; they need Debian's modules.
if(NOT DEFINED ENV{NODE_PATH})
  set(ENV{NODE_PATH} /usr/share/nodejs)
endif()
