// What went wrong with a file, in German, from the system's error number.
#pragma once
#include <string>

namespace knuffix::knuarj {

std::string CauseOf(int errorNumber);

}  // namespace knuffix::knuarj
