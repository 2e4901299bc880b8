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

// A name with a control character (C0, DEL, or C1 written as UTF-8) could
// move the cursor, recolour or forge lines on the terminal it is shown on.
bool HasControlCharacter(std::string_view name);

// The name as the extractor's lines show it: "\" between folders, and "?"
// for every control character and every byte that is no UTF-8.
std::string ShownName(std::string_view path);

// A link's target stays inside the folder when it is relative and never
// climbs (no ".." component). A link that only descends can never lead out,
// however links are chained, so this needs no look at the folder itself.
bool LinkStaysInside(std::string_view target);

}  // namespace knuffix::knuarj
