#include "extractor.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "entry_rules.h"

namespace knuffix::knuarj {
namespace {

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, ArchiveFree>;

Reader OpenPayload(std::span<const uint8_t> payload) {
  Reader a(archive_read_new());
  if (!a) return a;
  archive_read_support_filter_gzip(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_memory(a.get(), payload.data(), payload.size()) != ARCHIVE_OK) a.reset();
  return a;
}

std::string DosName(const std::string& path) {
  std::string name = path;
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

std::string LibraryError(archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "unbekannter Fehler";
}

// The first pass: every entry is one the extractor may write, and the
// archive can be read to its end.
ExitCode CheckPayload(std::span<const uint8_t> payload, std::ostream& err) {
  Reader a = OpenPayload(payload);
  if (!a) {
    err << "KNUARJ: Das Archiv ist beschädigt.\n";
    return kDamaged;
  }
  archive_entry* entry = nullptr;
  int status;
  while ((status = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK ||
         status == ARCHIVE_WARN) {
    const char* raw = archive_entry_pathname(entry);
    std::string shown = raw ? raw : "";
    if (!PlainEntryPath(shown)) {
      err << "KNUARJ: Eintrag außerhalb des Zielordners abgelehnt: " << shown << "\n";
      return kRefused;
    }
    const mode_t type = archive_entry_filetype(entry);
    const char* hardlink = archive_entry_hardlink(entry);
    if (hardlink || (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)) {
      err << "KNUARJ: Eintrag dieser Art abgelehnt: " << shown << "\n";
      return kRefused;
    }
    if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      if (!target || !LinkStaysInside(target)) {
        err << "KNUARJ: Verweis nach außerhalb des Zielordners abgelehnt: " << shown << "\n";
        return kRefused;
      }
    }
    if (archive_read_data_skip(a.get()) != ARCHIVE_OK) {
      status = ARCHIVE_FATAL;
      break;
    }
  }
  if (status != ARCHIVE_EOF) {
    err << "KNUARJ: Das Archiv ist beschädigt (" << LibraryError(a.get()) << ").\n";
    return kDamaged;
  }
  return kUnpacked;
}

// Makes each folder of `path` below `folder`; an existing part must be a
// real folder, never a link, so nothing is written through a link.
bool MakeParents(const std::filesystem::path& folder, const std::string& path, bool includingLast,
                 std::string& failed) {
  std::string sofar = folder.string();
  size_t start = 0;
  while (true) {
    size_t end = path.find('/', start);
    if (end == std::string::npos && !includingLast) return true;
    sofar += '/';
    sofar += path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    struct stat st {};
    if (lstat(sofar.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) {
        failed = sofar;
        errno = ENOTDIR;
        return false;
      }
    } else if (mkdir(sofar.c_str(), 0755) != 0) {
      failed = sofar;
      return false;
    }
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// Removes a file or link standing where a new one goes (an earlier
// installation's), so that the new one never follows a link.
void RemoveOldEntry(const std::string& where) {
  struct stat st {};
  if (lstat(where.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(where.c_str());
}

bool WriteFile(archive* a, const std::string& where, bool executable) {
  RemoveOldEntry(where);
  int fd = open(where.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                executable ? 0755 : 0644);
  if (fd < 0) return false;
  bool ok = true;
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  int status;
  while ((status = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
    if (lseek(fd, offset, SEEK_SET) < 0) ok = false;
    const auto* bytes = static_cast<const uint8_t*>(block);
    while (ok && size > 0) {
      ssize_t written = write(fd, bytes, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        ok = false;
      } else {
        bytes += written;
        size -= static_cast<size_t>(written);
      }
    }
  }
  if (status != ARCHIVE_EOF) ok = false;
  if (close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

ExitCode ExtractPayload(std::span<const uint8_t> payload, const std::filesystem::path& folder,
                        std::ostream& out, std::ostream& err) {
  if (ExitCode checked = CheckPayload(payload, err); checked != kUnpacked) return checked;
  Reader a = OpenPayload(payload);
  archive_entry* entry = nullptr;
  int files = 0;
  int status;
  while ((status = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
    const std::string path = *PlainEntryPath(archive_entry_pathname(entry));
    const mode_t type = archive_entry_filetype(entry);
    const std::string where = folder.string() + '/' + path;
    std::string failed = where;
    bool ok = MakeParents(folder, path, type == AE_IFDIR, failed);
    if (ok && type == AE_IFREG) {
      ok = WriteFile(a.get(), where, (archive_entry_perm(entry) & 0111) != 0);
    } else if (ok && type == AE_IFLNK) {
      RemoveOldEntry(where);
      ok = symlink(archive_entry_symlink(entry), where.c_str()) == 0;
    }
    if (!ok) {
      err << "KNUARJ: " << DosName(path) << " konnte nicht geschrieben werden ("
          << std::strerror(errno) << ").\n";
      return kWriteFailed;
    }
    if (type != AE_IFDIR) {
      out << "Entpacke " << DosName(path) << "\n";
      ++files;
    }
  }
  out << files << " Dateien entpackt.\n";
  return kUnpacked;
}

}  // namespace knuffix::knuarj
