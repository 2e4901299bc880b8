/*
 * Turns an errno value into a short German phrase that fits inside a longer message.
 */
#include "error_text.h"

#include <cerrno>

namespace knuffix::knuarj {

// Callers must save errno before any other call can change it, and pass the saved number.
std::string CauseOf(int errorNumber) {
  switch (errorNumber) {
    case ENOSPC: return "kein Platz mehr auf dem Datenträger";
    case EDQUOT: return "Speicherkontingent erschöpft";
    case EFBIG: return "Datei zu groß für den Datenträger";
    case EACCES:
    case EPERM: return "Zugriff verweigert";
    case EROFS: return "Datenträger ist schreibgeschützt";
    case ENOTDIR: return "ein Teil des Pfades ist kein Ordner";
    case EISDIR: return "an seiner Stelle steht ein Ordner";
    case EEXIST: return "an seiner Stelle steht schon etwas";
    // When a file is being created, ENOENT generally means that a folder on its path is missing.
    case ENOENT: return "Ordner nicht gefunden";
    case ENAMETOOLONG: return "Name zu lang";
    case ELOOP: return "zu viele Verweise im Pfad";
    case EMFILE:
    case ENFILE: return "zu viele offene Dateien";
    case EIO: return "Ein-/Ausgabefehler";
    default: return "Fehler Nr. " + std::to_string(errorNumber);
  }
}

}  // namespace knuffix::knuarj
