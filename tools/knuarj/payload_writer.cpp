/*
 * Builds the whole archive in memory: libarchive hands its compressed output to AppendToVector,
 * which grows the vector that WritePayload returns. Describe fills in the metadata of each entry,
 * its header goes out next and then, for files with content, the data. Any step that does not
 * return plain success ends the run with an empty vector, so no partial archive gets out.
 */
#include "payload_writer.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace knuffix::knuarj {
namespace {

constexpr time_t kFixedTime = 946684800;  // 2000-01-01, for the same bytes on every build

struct ArchiveFree {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

la_ssize_t AppendToVector(archive*, void* buffer, const void* data, size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(buffer);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
  // Returning the full size tells libarchive that the block was taken whole; a smaller count would
  // make it offer the rest again.
  return static_cast<la_ssize_t>(size);
}

void Describe(archive_entry* e, const PayloadEntry& entry) {
  archive_entry_copy_pathname(e, entry.path.c_str());
  archive_entry_set_mtime(e, kFixedTime, 0);
  archive_entry_set_uid(e, 0);
  archive_entry_set_gid(e, 0);
  switch (entry.kind) {
    case PayloadEntry::Kind::kFile:
      archive_entry_set_filetype(e, AE_IFREG);
      archive_entry_set_perm(e, entry.executable ? 0755 : 0644);
      // The tar header comes before the data and carries the length, so the size has to be known
      // here.
      archive_entry_set_size(e, static_cast<la_int64_t>(entry.data.size()));
      break;
    case PayloadEntry::Kind::kFolder:
      archive_entry_set_filetype(e, AE_IFDIR);
      archive_entry_set_perm(e, 0755);
      break;
    case PayloadEntry::Kind::kLink:
      archive_entry_set_filetype(e, AE_IFLNK);
      archive_entry_set_perm(e, 0777);
      archive_entry_copy_symlink(e, entry.target.c_str());
      break;
    case PayloadEntry::Kind::kHardLink:
      // A hard link is a regular entry that names another path; it gets no size, and WritePayload
      // writes no data for it.
      archive_entry_set_filetype(e, AE_IFREG);
      archive_entry_set_perm(e, 0644);
      archive_entry_copy_hardlink(e, entry.target.c_str());
      break;
  }
}

}  // namespace

std::vector<uint8_t> WritePayload(const std::vector<PayloadEntry>& entries, std::string* error) {
  std::vector<uint8_t> out;
  // Declared after `out` and so destroyed before it: freeing an archive that is still open closes
  // it, which can call AppendToVector once more.
  std::unique_ptr<archive, ArchiveFree> a(archive_write_new());
  auto fail = [&]() -> std::vector<uint8_t> {
    if (error) error->assign(a && archive_error_string(a.get()) ? archive_error_string(a.get()) : "libarchive");
    return {};
  };
  // The order matters: an option can only be set once its format or filter is there, and all of it
  // comes before the open. A null timestamp value switches the gzip time off, which would
  // otherwise change the bytes with each run, and a last block of 1 byte means no padding at the
  // end.
  if (!a || archive_write_set_format_pax_restricted(a.get()) != ARCHIVE_OK ||
      // Names are stored as the bytes they are (UTF-8, as in mülla.voc),
      // whatever the locale of the build or of the user.
      archive_write_set_format_option(a.get(), "pax", "hdrcharset", "BINARY") != ARCHIVE_OK ||
      archive_write_add_filter_gzip(a.get()) != ARCHIVE_OK ||
      archive_write_set_filter_option(a.get(), "gzip", "timestamp", nullptr) != ARCHIVE_OK ||
      archive_write_set_bytes_in_last_block(a.get(), 1) != ARCHIVE_OK ||
      archive_write_open(a.get(), &out, nullptr, AppendToVector, nullptr) != ARCHIVE_OK) {
    return fail();
  }
  for (const PayloadEntry& entry : entries) {
    std::unique_ptr<archive_entry, EntryFree> e(archive_entry_new());
    Describe(e.get(), entry);
    // Even a warning counts as failure here.
    if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK) return fail();
    if (entry.kind == PayloadEntry::Kind::kFile && !entry.data.empty() &&
        archive_write_data(a.get(), entry.data.data(), entry.data.size()) !=
            static_cast<la_ssize_t>(entry.data.size())) {
      return fail();
    }
  }
  // Closing writes the end of the tar and flushes gzip, so `out` is complete only after this.
  if (archive_write_close(a.get()) != ARCHIVE_OK) return fail();
  return out;
}

}  // namespace knuffix::knuarj
