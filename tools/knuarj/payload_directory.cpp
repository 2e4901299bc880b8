/*
 * Reads the gzip-packed tar payload in memory once from front to end and builds the list of its
 * entries, writing nothing to disk. Each header is checked for format, then for name, kind and
 * size, and its data is read through before the entry joins the list. The first problem ends the
 * pass with one line on the error stream and an exit code. The list is complete only when the
 * result is kUnpacked, and extraction later walks the same bytes again in step with it.
 */
#include "payload_directory.h"

#include <archive_entry.h>

#include "entry_rules.h"

namespace knuffix::knuarj {
namespace {

// Deflate turns one byte into at most 1032, so a gzip stream of n bytes
// unpacks to at most 1032 n: an archive that claims more is lying.
constexpr uint64_t kMostDeflateExpands = 1032;

// Our payload is gzip over tar, a ustar or pax archive; nothing else.
bool IsOurFormat(archive* a) {
  const int format = archive_format(a);
  // libarchive counts the raw source as a filter of its own, so plain gzip gives 2, while gzip
  // inside gzip gives 3 and is turned away.
  return archive_filter_count(a) == 2 && archive_filter_code(a, 0) == ARCHIVE_FILTER_GZIP &&
         (format == ARCHIVE_FORMAT_TAR_USTAR || format == ARCHIVE_FORMAT_TAR_PAX_INTERCHANGE ||
          format == ARCHIVE_FORMAT_TAR_PAX_RESTRICTED);
}

class DirectoryReader {
 public:
  DirectoryReader(std::span<const uint8_t> payload, std::ostream& err) : payload_(payload), err_(err) {}

  ExitCode Read(PayloadDirectory& directory) {
    PayloadReader a = OpenPayload(payload_);
    if (!a) return Damaged("es lässt sich nicht öffnen");
    archive_entry* entry = nullptr;
    for (;;) {
      const int status = archive_read_next_header(a.get(), &entry);
      if (status == ARCHIVE_EOF) break;
      if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return Unreadable(directory);
      // The format is known only after a header has been read, and tar variants may change between
      // entries, so the test is repeated for each one.
      if (!IsOurFormat(a.get())) return Damaged("es ist kein Archiv der Art, die KNUARJ entpackt");
      DirectoryEntry item;
      if (ExitCode code = Describe(entry, directory, item); code != kUnpacked) return code;
      if (ExitCode code = ReadData(a.get(), item); code != kUnpacked) return code;
      directory.entries.push_back(std::move(item));
    }
    // An empty stream reaches its end without a header that could be checked.
    if (directory.entries.empty() && !IsOurFormat(a.get())) return Damaged("es enthält nichts");
    return kUnpacked;
  }

 private:
  ExitCode Damaged(const std::string& why) {
    err_ << "KNUARJ: Das Archiv ist beschädigt: " << why << ".\n";
    return kDamaged;
  }
  ExitCode Refused(const std::string& what, const std::string& shown) {
    err_ << "KNUARJ: " << what << " abgelehnt: " << shown << "\n";
    return kRefused;
  }
  // The failing entry may have no usable name, so the message points to the last good one before
  // it.
  ExitCode Unreadable(const PayloadDirectory& directory) {
    if (directory.entries.empty()) return Damaged("sein erster Eintrag ist unlesbar");
    return Damaged("der Eintrag nach " + ShownName(directory.entries.back().path) + " ist unlesbar");
  }

  ExitCode Describe(archive_entry* entry, PayloadDirectory& directory, DirectoryEntry& item) {
    const char* raw = archive_entry_pathname(entry);
    if (!raw) return Unreadable(directory);
    // The printable form is made before the checks, so that a refusal never sends the raw control
    // characters to the terminal.
    const std::string shown = ShownName(raw);
    if (HasControlCharacter(raw)) return Refused("Eintrag mit Steuerzeichen im Namen", shown);
    std::optional<std::string> plain = PlainEntryPath(raw);
    if (!plain) return Refused("Eintrag außerhalb des Zielordners", shown);
    item.path = *plain;

    const mode_t type = archive_entry_filetype(entry);
    // A hard link can carry the type of a regular file, so the type test alone would let it
    // through.
    if (archive_entry_hardlink(entry) || archive_entry_sparse_count(entry) > 0 ||
        (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)) {
      return Refused("Eintrag dieser Art", shown);
    }
    if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      if (!target || !LinkStaysInside(target)) return Refused("Verweis nach außerhalb des Zielordners", shown);
      item.kind = DirectoryEntry::Kind::kLink;
      item.linkTarget = target;
    } else if (type == AE_IFDIR) {
      item.kind = DirectoryEntry::Kind::kFolder;
    } else {
      item.kind = DirectoryEntry::Kind::kFile;
      // An execute bit for owner, group or others is enough to set the flag.
      item.executable = (archive_entry_perm(entry) & 0111) != 0;
      if (!archive_entry_size_is_set(entry) || archive_entry_size(entry) < 0)
        return Damaged(shown + " hat keine Größe");
      item.size = static_cast<uint64_t>(archive_entry_size(entry));
      // The limit covers all files together. With a payload of 1000 bytes it is 1032000; if
      // fileBytes is 1000000, a file of 40000 fails, since 1000000 exceeds 1032000 - 40000.
      // Comparing by subtraction keeps the sum from overflowing, and testing item.size first keeps
      // the subtraction from going below zero.
      const uint64_t most = payload_.size() * kMostDeflateExpands;
      if (item.size > most || directory.fileBytes > most - item.size)
        return Damaged(shown + " gibt eine Größe an, die das Archiv nicht enthalten kann");
      directory.fileBytes += item.size;
    }
    return kUnpacked;
  }

  // Every byte of the entry, in order and without holes, and as many as
  // it says: more stops at once, fewer is a cut-off archive.
  ExitCode ReadData(archive* a, const DirectoryEntry& item) {
    const std::string shown = ShownName(item.path);
    uint64_t held = 0;
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int status;
    while ((status = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
      // Each block must start where the last one ended: after 512 bytes, an offset of 1024 is a
      // hole and one of 0 an overlap.
      if (offset < 0 || static_cast<uint64_t>(offset) != held) return Damaged(shown + " hat Lücken");
      held += size;
      if (held > item.size) return Damaged(shown + " enthält mehr, als es angibt");
    }
    if (status != ARCHIVE_EOF || held != item.size) return Damaged(shown + " ist unvollständig");
    return kUnpacked;
  }

  std::span<const uint8_t> payload_;
  std::ostream& err_;
};

}  // namespace

// The archive reads straight from the caller's bytes without copying them, so the payload must
// outlive the reader. Each call starts again at the first entry, which is what allows a second
// pass.
PayloadReader OpenPayload(std::span<const uint8_t> payload) {
  PayloadReader a(archive_read_new());
  if (!a) return a;
  archive_read_support_filter_gzip(a.get());
  archive_read_support_format_tar(a.get());
  // Resetting makes a failed open look like a failed allocation, so callers need just one null
  // test.
  if (archive_read_open_memory(a.get(), payload.data(), payload.size()) != ARCHIVE_OK) a.reset();
  return a;
}

ExitCode ReadDirectory(std::span<const uint8_t> payload, PayloadDirectory& directory, std::ostream& err) {
  // Clearing first matters because fileBytes is a running total that the size limit is measured
  // against.
  directory = {};
  return DirectoryReader(payload, err).Read(directory);
}

}  // namespace knuffix::knuarj
