// What an entry of the payload may be: the extractor writes only below the
// folder it runs in.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace knuffix::knuarj {

// The entry's path made plain (no "./" parts, no trailing "/"), or nullopt
// when it is empty, absolute or has a ".." component.
std::optional<std::string> PlainEntryPath(std::string_view path);

// A link's target stays inside the folder when it is relative and never
// climbs (no ".." component). A link that only descends can never lead out,
// however links are chained, so this needs no look at the folder itself.
bool LinkStaysInside(std::string_view target);

}  // namespace knuffix::knuarj
