// Picture files through Win32: read-only, shared for reading only, closed on every path.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "vcl/exception.h"
#include "vcl/files/picture_file.h"
#include "vcl/win32/text.h"
#include "vcl/win32/windows_api.h"

namespace {

// Round-trips small files through ReadPictureFile and checks the bytes, the open errors and that
// no handle outlives a read. WriteBytes creates a file with plain Win32 calls, OtherOpener holds a
// competing handle for as long as it lives, and NobodyHolds probes for handles left open. Names
// are relative, so each test sets up its ScopedTempDir before touching a file.
const FileBytes kBytes = {'B', 'M', 0, 1, 2, 3, 0xFF, 0x80};

// Replaces an existing file of that name. The handle shares nothing, so it is closed here, before
// the reader under test comes. A failed assertion leaves only this helper, not the test that
// called it.
void WriteBytes(const std::string& name, const FileBytes& bytes) {
  const std::wstring wide = win32::Widen(name);
  HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
}

// Another opener of the same file, as another program would hold it.
class OtherOpener {
 public:
  // OPEN_EXISTING never creates the file. A refused open does not throw; it shows in ok().
  OtherOpener(const std::string& name, DWORD access, DWORD share) {
    const std::wstring wide = win32::Widen(name);
    handle_ = ::CreateFileW(wide.c_str(), access, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~OtherOpener() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// The message must carry the name exactly as the caller gave it. Only EFOpenError is caught, so
// another exception type fails the test too.
void ExpectOpenError(const std::string& name) {
  try {
    ReadPictureFile(name);
    ADD_FAILURE() << name << " was read";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Impossible d'ouvrir le fichier " + name);
  }
}

// Whether nobody holds the file open: only then can it be opened with no sharing at all.
bool NobodyHolds(const std::string& name) {
  // The file must exist, since a missing one also gives false. This handle closes on return, so
  // the probe itself holds nothing.
  OtherOpener exclusive(name, GENERIC_READ | GENERIC_WRITE, 0);
  return exclusive.ok();
}

TEST(Win32PictureFile, ReadsTheWholeFileAndClosesIt) {
  ScopedTempDir dir;
  WriteBytes("quenla1f.bmp", kBytes);
  EXPECT_EQ(ReadPictureFile("quenla1f.bmp"), kBytes);
  EXPECT_TRUE(NobodyHolds("quenla1f.bmp"));
  WriteBytes("empty.bmp", {});
  EXPECT_TRUE(ReadPictureFile("empty.bmp").empty());
}

TEST(Win32PictureFile, OthersMayReadMeanwhileButNotWrite) {
  ScopedTempDir dir;
  WriteBytes("quenla2f.bmp", kBytes);
  struct Case {
    const char* what;
    DWORD access, share;
    bool readable;
  };
  // Windows checks sharing both ways: each opener's access must be allowed by the other's share
  // mode. The writer that shares everything still blocks the read, because the picture reader
  // tolerates only other readers; the last case blocks it because its own share mode of 0 admits
  // nobody.
  const Case cases[] = {
      {"a reader sharing reads", GENERIC_READ, FILE_SHARE_READ, true},
      {"a reader sharing reads and writes", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {"a writer sharing everything", GENERIC_WRITE,
       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false},
      {"a reader and writer sharing reads", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, false},
      {"a reader sharing nothing", GENERIC_READ, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Lives for one pass of the loop, so each case meets only its own opener.
    OtherOpener other("quenla2f.bmp", c.access, c.share);
    ASSERT_TRUE(other.ok());
    if (c.readable)
      EXPECT_EQ(ReadPictureFile("quenla2f.bmp"), kBytes);
    else
      ExpectOpenError("quenla2f.bmp");
  }
  // Refused or not, nothing was lost and nothing is left open.
  EXPECT_EQ(ReadPictureFile("quenla2f.bmp"), kBytes);
  EXPECT_TRUE(NobodyHolds("quenla2f.bmp"));
}

TEST(Win32PictureFile, NamesThatAreNoFileOnDiskAreOpenErrors) {
  ScopedTempDir dir;
  ASSERT_TRUE(::CreateDirectoryW(L"folder.bmp", nullptr));
  // A missing file, a folder, two devices and a missing folder. CreateFileW can succeed on a
  // device such as NUL, so a failed open alone would not refuse them all.
  for (const char* name : {"quenla1f.bmp", "folder.bmp", "NUL", "CON", "nowhere\\x.bmp"}) {
    SCOPED_TRACE(name);
    ExpectOpenError(name);
  }
}

TEST(Win32PictureFile, NamesAreUtf8) {
  ScopedTempDir dir;
  const std::string name = "feuille \u00e9t\u00e9 \u8449.bmp";
  WriteBytes(name, kBytes);
  EXPECT_EQ(ReadPictureFile(name), kBytes);
  // The bytes must name the file, not some local code page's reading of them.
  EXPECT_EQ(::GetFileAttributesW(L"feuille \u00e9t\u00e9 \u8449.bmp") & FILE_ATTRIBUTE_DIRECTORY,
            0u);
}

}  // namespace
