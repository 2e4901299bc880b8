#include "extractor.h"

#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "entry_rules.h"
#include "error_text.h"
#include "payload_directory.h"

namespace knuffix::knuarj {
namespace {

using Kind = DirectoryEntry::Kind;

bool IsFolder(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// Each folder above `path`'s last part (and that part too with
// `includingLast`), from the top down.
std::vector<std::string> FoldersOf(const std::string& path, bool includingLast) {
  std::vector<std::string> folders;
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
    folders.push_back(path.substr(0, slash));
  if (includingLast) folders.push_back(path);
  return folders;
}

// What the directory takes on the folder's file system: every file rounded
// up to whole blocks, and a block and a file slot for each new folder, file
// and link.
struct Needs {
  uint64_t bytes = 0;
  uint64_t slots = 0;
};

Needs NeedsOf(const PayloadDirectory& directory, const std::string& root, uint64_t block) {
  Needs needs;
  std::set<std::string> newFolders;
  for (const DirectoryEntry& entry : directory.entries) {
    for (const std::string& folder : FoldersOf(entry.path, entry.kind == Kind::kFolder))
      if (!newFolders.count(folder) && !IsFolder(root + '/' + folder)) newFolders.insert(folder);
    if (entry.kind == Kind::kFolder) continue;
    needs.bytes += (entry.size + block - 1) / block * block;
    ++needs.slots;
  }
  needs.bytes += newFolders.size() * block;
  needs.slots += newFolders.size();
  return needs;
}

// False, with the line on `err`, when the folder's file system has too
// little room; a file system that does not tell its room is tried.
bool RoomFor(const PayloadDirectory& directory, const std::string& root, std::ostream& err) {
  struct statvfs fs {};
  if (statvfs(root.c_str(), &fs) != 0) return true;
  const uint64_t block = fs.f_frsize ? fs.f_frsize : fs.f_bsize ? fs.f_bsize : 1;
  const Needs needs = NeedsOf(directory, root, block);
  const uint64_t free = uint64_t(fs.f_bavail) * block;
  const bool slotsShort = fs.f_files != 0 && needs.slots > uint64_t(fs.f_favail);
  if (needs.bytes <= free && !slotsShort) return true;
  err << "KNUARJ: Zu wenig Platz im Zielordner: \"Knuffix\" braucht " << (needs.bytes + 1023) / 1024
      << " KByte";
  if (slotsShort) err << " und " << needs.slots << " Dateien";
  err << ", frei sind " << free / 1024 << " KByte";
  if (slotsShort) err << " und " << fs.f_favail << " Dateien";
  err << ". Es wurde nichts verändert.\n";
  return false;
}

// The second pass: the files under names of their own, then in place.
class Writer {
 public:
  Writer(const PayloadDirectory& directory, const std::filesystem::path& folder, std::ostream& out,
         std::ostream& err)
      : directory_(directory), root_(folder.string()), out_(out), err_(err) {
    for (const DirectoryEntry& entry : directory.entries) finalPaths_.insert(entry.path);
  }

  ExitCode Write(archive* a) {
    archive_entry* header = nullptr;
    int files = 0;
    for (const DirectoryEntry& entry : directory_.entries) {
      // The same bytes read again give the same entries, in the same order.
      int status = archive_read_next_header(a, &header);
      if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return Undo(Damaged(entry));
      if (!MakeFolders(entry)) return Undo(kWriteFailed);
      if (entry.kind == Kind::kFolder) continue;
      ExitCode written = entry.kind == Kind::kFile ? WriteFile(a, entry) : WriteLink(entry);
      if (written != kUnpacked) return Undo(written);
      out_ << "Entpacke " << ShownName(entry.path) << "\n";
      ++files;
    }
    for (size_t i = 0; i < pending_.size(); ++i) {
      if (rename(pending_[i].temporary.c_str(), pending_[i].final.c_str()) != 0) {
        const int cause = errno;
        for (size_t j = i; j < pending_.size(); ++j) unlink(pending_[j].temporary.c_str());
        err_ << "KNUARJ: " << ShownName(pending_[i].path) << " konnte nicht geschrieben werden ("
             << CauseOf(cause) << ").\n";
        return kWriteFailed;
      }
    }
    out_ << files << " Dateien entpackt.\n";
    return kUnpacked;
  }

 private:
  struct Pending {
    std::string path, temporary, final;
  };

  ExitCode Damaged(const DirectoryEntry& entry) {
    err_ << "KNUARJ: Das Archiv ist beschädigt: " << ShownName(entry.path) << " ist unvollständig.\n";
    return kDamaged;
  }

  ExitCode Failed(const std::string& path, int cause) {
    err_ << "KNUARJ: " << ShownName(path) << " konnte nicht geschrieben werden (" << CauseOf(cause) << ").\n";
    return kWriteFailed;
  }

  // Takes back what this run wrote: the files not yet in place, and the
  // folders it made, deepest first, where they are empty again.
  ExitCode Undo(ExitCode code) {
    for (const Pending& p : pending_) unlink(p.temporary.c_str());
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) rmdir(it->c_str());
    err_ << "KNUARJ: Es wurde nichts verändert.\n";
    return code;
  }

  // Each folder of the entry's path; one that exists must be a real
  // folder, never a link, so nothing is written through a link.
  bool MakeFolders(const DirectoryEntry& entry) {
    for (const std::string& folder : FoldersOf(entry.path, entry.kind == Kind::kFolder)) {
      const std::string where = root_ + '/' + folder;
      struct stat st {};
      if (lstat(where.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) continue;
        Failed(entry.path, ENOTDIR);
        return false;
      }
      if (mkdir(where.c_str(), 0755) != 0) {
        Failed(entry.path, errno);
        return false;
      }
      madeFolders_.push_back(where);
    }
    return true;
  }

  // A name beside the entry's place that no entry of the payload has and
  // nothing in the folder has yet.
  std::string NextTemporary(const std::string& path, std::string& plain) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    do {
      plain = folder + ".knuarj-" + std::to_string(counter_++);
    } while (finalPaths_.count(plain) || Exists(root_ + '/' + plain));
    return root_ + '/' + plain;
  }

  // The final place must not be a folder: renaming over it would fail
  // only once everything else is written.
  bool PlaceIsFree(const DirectoryEntry& entry, const std::string& final) {
    if (!IsFolder(final)) return true;
    Failed(entry.path, EISDIR);
    return false;
  }

  ExitCode WriteFile(archive* a, const DirectoryEntry& entry) {
    const std::string final = root_ + '/' + entry.path;
    if (!PlaceIsFree(entry, final)) return kWriteFailed;
    std::string plain;
    std::string temporary;
    int fd = -1;
    while (fd < 0) {
      temporary = NextTemporary(entry.path, plain);
      fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                entry.executable ? 0755 : 0644);
      if (fd < 0 && errno != EEXIST) return Failed(entry.path, errno);
    }
    pending_.push_back({entry.path, temporary, final});
    uint64_t held = 0;
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int status;
    int cause = 0;
    while (cause == 0 && (status = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
      if (offset < 0 || static_cast<uint64_t>(offset) != held || held + size > entry.size) {
        close(fd);
        return Damaged(entry);
      }
      held += size;
      const auto* bytes = static_cast<const uint8_t*>(block);
      while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
          cause = errno;
          break;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
      }
    }
    if (close(fd) != 0 && cause == 0) cause = errno;
    if (cause != 0) return Failed(entry.path, cause);
    if (status != ARCHIVE_EOF || held != entry.size) return Damaged(entry);
    return kUnpacked;
  }

  ExitCode WriteLink(const DirectoryEntry& entry) {
    const std::string final = root_ + '/' + entry.path;
    if (!PlaceIsFree(entry, final)) return kWriteFailed;
    std::string plain;
    for (;;) {
      std::string temporary = NextTemporary(entry.path, plain);
      if (symlink(entry.linkTarget.c_str(), temporary.c_str()) == 0) {
        pending_.push_back({entry.path, temporary, final});
        return kUnpacked;
      }
      if (errno != EEXIST) return Failed(entry.path, errno);
    }
  }

  const PayloadDirectory& directory_;
  const std::string root_;
  std::ostream& out_;
  std::ostream& err_;
  std::set<std::string> finalPaths_;
  std::vector<Pending> pending_;
  std::vector<std::string> madeFolders_;
  uint64_t counter_ = 0;
};

}  // namespace

ExitCode ExtractPayload(std::span<const uint8_t> payload, const std::filesystem::path& folder,
                        std::ostream& out, std::ostream& err) {
  PayloadDirectory directory;
  if (ExitCode checked = ReadDirectory(payload, directory, err); checked != kUnpacked) return checked;
  if (!RoomFor(directory, folder.string(), err)) return kNoRoom;
  PayloadReader a = OpenPayload(payload);
  if (!a) {
    err << "KNUARJ: Das Archiv ist beschädigt: es lässt sich nicht öffnen.\n";
    return kDamaged;
  }
  return Writer(directory, folder, out, err).Write(a.get());
}

}  // namespace knuffix::knuarj
