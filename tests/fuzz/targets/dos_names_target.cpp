// DOS names as a program's file prompt takes them (the editor's Laden and
// Sichern, the installer's folder): through Resolve and the DOS call they
// are meant for. A name is refused with a DOS error or stays on its drive,
// and a call that succeeds did what it says. The first input byte chooses
// the call, the rest is the name.
#include <filesystem>
#include <string_view>

#include "harness.h"
#include "platform/dos/dos.h"

using namespace knuffix;
using namespace knuffix::platform;
namespace fs = std::filesystem;

namespace {

// The host's view, without exceptions: a name may be too long for it.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}
bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}
bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

bool Below(const std::string& path, const std::string& root) {
  return path == root || (path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// C: is the run folder, with a folder or two and a file in them.
struct Context {
  fs::path root = fs::path(fuzz::RunFolder().str()).lexically_normal();
  std::unique_ptr<Board> board = testing::MakeBoard({}, root.string());
  void Reset() {
    for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
    fs::create_directories(root / "GAMES" / "Knuffix");
    fuzz::WriteInput("GAMES/Knuffix/HAMMER.PXF", reinterpret_cast<const uint8_t*>("P"), 1);
    board->dos.SetCurrentDrive(2);
    FUZZ_CHECK(board->dos.ChangeDirectory("C:\\GAMES") == doserr::kOk);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Context c;
  if (size == 0) return 0;
  c.Reset();
  Dos& dos = c.board->dos;
  const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string hostPath;
  const uint16_t resolved = dos.Resolve(name, hostPath);
  if (resolved != doserr::kOk) {
    FUZZ_CHECK(resolved == doserr::kPathNotFound || resolved == doserr::kInvalidDrive);
    FUZZ_CHECK(hostPath.empty());
    return 0;
  }
  FUZZ_CHECK(fs::path(hostPath).lexically_normal().string() == hostPath || hostPath == "/");
  // Z: is the host's "/": only the names on C: go on to calls that change things.
  if (!Below(hostPath, c.root.string())) {
    FUZZ_CHECK(hostPath[0] == '/');
    return 0;
  }
  uint16_t handle = 0;
  switch (data[0] % 6) {
    case 0:  // Laden
      if (dos.Open(name, OpenMode::Read, handle) == doserr::kOk) {
        FUZZ_CHECK(IsFile(hostPath));
        uint8_t byte = 0;
        uint32_t got = 0;
        FUZZ_CHECK(dos.Read(handle, &byte, 1, got) == doserr::kOk && got <= 1);
        FUZZ_CHECK(dos.Close(handle) == doserr::kOk);
      }
      break;
    case 1: {
      uint32_t put = 0;
      if ((data[0] / 6) & 1) {  // Sichern: a replacement of unknowable name, put in the name's place
        const fs::path folder = fs::path(hostPath).parent_path();
        auto count = [&] {
          std::error_code ec;
          size_t n = 0;
          for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
          return n;
        };
        const size_t before = count();
        const bool existed = Exists(hostPath);
        if (dos.CreateReplacement(name, handle) != doserr::kOk) {
          FUZZ_CHECK(count() == before);
          break;
        }
        FUZZ_CHECK(dos.Write(handle, "PXF", 3, put) == doserr::kOk && put == 3);
        const bool committed = dos.CommitReplacement(handle) == doserr::kOk;
        std::error_code ec;
        if (committed) FUZZ_CHECK(IsFile(hostPath) && fs::file_size(hostPath, ec) == 3);
        // Nothing left behind: the folder holds what it held, and the file if it is new.
        FUZZ_CHECK(count() == before + (committed && !existed ? 1 : 0));
        break;
      }
      // a new file, then renamed over the name, as a program saving in steps does
      std::string temp = name + ".$$$";
      if (dos.Create(temp, handle) != doserr::kOk) break;
      FUZZ_CHECK(dos.Write(handle, "PXF", 3, put) == doserr::kOk && put == 3);
      FUZZ_CHECK(dos.Close(handle) == doserr::kOk);
      if (dos.Rename(temp, name) == doserr::kOk) {
        std::error_code ec;
        FUZZ_CHECK(fs::file_size(hostPath, ec) == 3 && !dos.Exists(temp));
      } else {
        FUZZ_CHECK(dos.Delete(temp) == doserr::kOk);
      }
      break;
    }
    case 2:  // the installer's folder
      if (dos.MakeDirectory(name) == doserr::kOk) FUZZ_CHECK(IsFolder(hostPath));
      if (dos.ChangeDirectory(name) == doserr::kOk) {
        FUZZ_CHECK(IsFolder(hostPath));
        std::string again;
        // The folder became the current one of the drive it lies on.
        const bool named = name.size() >= 2 && name[1] == ':';
        const uint8_t drive = named ? uint8_t((name[0] | 0x20) - 'a') : dos.CurrentDrive();
        FUZZ_CHECK(dos.Resolve(dos.CurrentDirectory(drive), again) == doserr::kOk && again == hostPath);
      }
      break;
    case 3:
      if (dos.Delete(name) == doserr::kOk) FUZZ_CHECK(!Exists(hostPath) && !dos.Exists(name));
      break;
    case 4:
      if (dos.RemoveDirectory(name) == doserr::kOk) FUZZ_CHECK(!Exists(hostPath));
      break;
    default:
      FUZZ_CHECK(dos.Exists(name) == IsFile(hostPath));
      break;
  }
  // Whatever happened, it happened on C:.
  FUZZ_CHECK(IsFolder(c.root.string()));
  return 0;
}
