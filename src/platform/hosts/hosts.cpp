/*
 * Turns a name into a host kind, and a kind into a host object. The build decides which classes
 * are available, so one kind can give different hosts: Sdl gives a WebHost under Emscripten, an
 * SdlHost with SDL, and otherwise a TerminalHost.
 */
#include "platform/hosts/hosts.h"

#include <cstdio>

#include "platform/hosts/headless_host.h"
#ifdef __EMSCRIPTEN__
#include "platform/hosts/web_host.h"
#else
#include "platform/hosts/terminal_host.h"
#endif
#ifdef KNUFFIX_HAVE_SDL
#include "platform/hosts/sdl_host.h"
#endif

namespace knuffix::platform::hosts {

// The comparison is exact, so "SDL" in capitals gives nullopt.
std::optional<HostKind> HostKindFromName(std::string_view name) {
  if (name == "sdl") return HostKind::Sdl;
  if (name == "terminal") return HostKind::Terminal;
  if (name == "headless") return HostKind::Headless;
  return std::nullopt;
}

std::unique_ptr<Host> MakeHost(HostKind kind, HostOptions options) {
  switch (kind) {
    case HostKind::Headless:
      return std::make_unique<HeadlessHost>(std::move(options));
#ifdef __EMSCRIPTEN__
    case HostKind::Terminal:  // the page is the window and the terminal
    case HostKind::Sdl:
      return std::make_unique<WebHost>(std::move(options));
#else
    case HostKind::Terminal:
      return std::make_unique<TerminalHost>(std::move(options));
    case HostKind::Sdl:
#ifdef KNUFFIX_HAVE_SDL
      return std::make_unique<SdlHost>(std::move(options));
#else
      // The message must come before the move below, which takes programName away with the
      // options.
      std::fprintf(stderr, "%s: built without SDL; using the terminal\n",
                   options.programName.c_str());
      return std::make_unique<TerminalHost>(std::move(options));
#endif
#endif
  }
  return nullptr;
}

}  // namespace knuffix::platform::hosts
