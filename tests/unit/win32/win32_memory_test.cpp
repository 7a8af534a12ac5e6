// A picture the 32-bit process has no address space for: the refusal is the program's own
// message, as on Linux, and the process carries on.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/support/bmp_writer.h"
#include "tests/support/temp_dir.h"
#include "vcl/bitmap.h"
#include "vcl/exception.h"
#include "vcl/win32/windows_api.h"

namespace {

// 8000 by 8000 at 32 bits: 244 MiB of rows, inside the reader's 256 MiB limit.
constexpr int kSide = 8000;
constexpr std::uintmax_t kFileSize = std::uintmax_t{300} << 20;
constexpr SIZE_T kReservedBlock = SIZE_T{32} << 20;

// Reserves the address space in blocks until none is left that large, so that no block as large
// as the picture's rows can be had; gives it back at the end.
class AddressSpaceHog {
 public:
  AddressSpaceHog() {
    while (void* block = ::VirtualAlloc(nullptr, kReservedBlock, MEM_RESERVE, PAGE_NOACCESS))
      blocks_.push_back(block);
  }
  AddressSpaceHog(const AddressSpaceHog&) = delete;
  AddressSpaceHog& operator=(const AddressSpaceHog&) = delete;
  ~AddressSpaceHog() {
    for (void* block : blocks_) ::VirtualFree(block, 0, MEM_RELEASE);
  }

 private:
  std::vector<void*> blocks_;
};

TEST(Win32MemoryRefusal, APictureTheProcessHasNoRoomForGivesTheNotEnoughMemoryMessage) {
  ScopedTempDir dir;
  BmpFixture f;
  f.width = kSide;
  f.height = kSide;
  f.bits_per_pixel = 32;
  WriteFile("quenla1f.bmp", WriteBmp(f));
  std::filesystem::resize_file("quenla1f.bmp", kFileSize);
  TBitmap picture;
  {
    AddressSpaceHog hog;
    try {
      picture.LoadFromFile("quenla1f.bmp");
      ADD_FAILURE() << "loaded without the memory for it";
    } catch (const EOSError& e) {
      EXPECT_EQ(e.Message(),
                "Erreur Win32.  Code : 8.\nEspace insuffisant pour traiter cette commande.");
    }
    EXPECT_TRUE(picture.Empty());
  }
  // With its address space back, the same file loads: the refusal was the memory's.
  picture.LoadFromFile("quenla1f.bmp");
  EXPECT_EQ(picture.Width(), kSide);
}

}  // namespace
