// A picture the system has no memory for, in a process whose address space is limited: the
// refusal is the program's own French message, and a peak of memory no larger than the picture's
// own limit allows.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/bmp_writer.h"
#include "tests/support/temp_dir.h"
#include "vcl/bitmap.h"
#include "vcl/bmp/file_headers.h"
#include "vcl/exception.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUENLA_ADDRESS_SPACE_UNLIMITED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENLA_ADDRESS_SPACE_UNLIMITED 1
#endif
#endif

namespace {

#ifndef QUENLA_ADDRESS_SPACE_UNLIMITED
// 8000 by 8000 at 32 bits: 244 MiB of rows, inside the reader's 256 MiB limit.
constexpr int kSide = 8000;
// Room above what the process holds before the load: less than the picture's rows.
constexpr rlim_t kAddressSpaceRoom = rlim_t{96} << 20;
constexpr std::uintmax_t kFileSize = std::uintmax_t{300} << 20;

std::size_t AddressSpaceInUse() {
  std::FILE* status = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  if (status == nullptr || std::fscanf(status, "%lu", &pages) != 1) std::abort();
  std::fclose(status);
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Whether an address-space limit set here takes effect. qemu's user-mode emulator accepts one
// without applying it (it would bind the emulator's own allocations as well) and reports the
// old limit back: read back, a lowered limit shows whether it holds.
bool AddressSpaceLimitApplies() {
  constexpr rlim_t kProbeLimit = rlim_t{1} << 46;  // 64 TiB: nothing this process comes near
  rlimit old{};
  if (::getrlimit(RLIMIT_AS, &old) != 0) return false;
  rlimit probe = old;
  probe.rlim_cur =
      old.rlim_cur == RLIM_INFINITY || old.rlim_cur > kProbeLimit ? kProbeLimit : old.rlim_cur - 1;
  if (::setrlimit(RLIMIT_AS, &probe) != 0) return false;
  rlimit read_back{};
  const bool applies =
      ::getrlimit(RLIMIT_AS, &read_back) == 0 && read_back.rlim_cur == probe.rlim_cur;
  ::setrlimit(RLIMIT_AS, &old);
  return applies;
}

// In the child: limits the address space, loads the file and reports what came of it.
[[noreturn]] void LoadUnderALimit(const std::string& name) {
  const rlimit limit{AddressSpaceInUse() + kAddressSpaceRoom, RLIM_INFINITY};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
  TBitmap picture;
  try {
    picture.LoadFromFile(name);
  } catch (const Exception& e) {
    std::fprintf(stderr, "[%s]", e.Message().c_str());
    std::_Exit(picture.Empty() ? 0 : 1);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[%s]", e.what());
    std::_Exit(2);
  }
  std::_Exit(4);
}

// Far less than the 64 MiB a run-length picture of 8192 by 8192 would take expanded.
constexpr rlim_t kRunLengthRoom = rlim_t{8} << 20;

// In the child: loads the file and samples its corners inside kRunLengthRoom.
[[noreturn]] void LoadRunLengthUnderALimit(const std::string& name) {
  const rlimit limit{AddressSpaceInUse() + kRunLengthRoom, RLIM_INFINITY};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
  try {
    TBitmap picture;
    picture.LoadFromFile(name);
    const bool as_written = picture.Pixel(0, picture.Height() - 1) == RGB(0, 0, 42) &&
                            picture.Pixel(picture.Width() - 1, 0) == clBlack;
    std::_Exit(as_written ? 0 : 1);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[%s]", e.what());
    std::_Exit(2);
  }
}
#endif

TEST(MemoryRefusal, APictureTheSystemHasNoMemoryForGivesTheFrenchMessage) {
#ifdef QUENLA_ADDRESS_SPACE_UNLIMITED
  GTEST_SKIP() << "AddressSanitizer reserves the address space a limit would cut";
#else
  // (The death test below starts this program again, which under an emulator would need a
  // binfmt handler; it is never reached there.)
  if (!AddressSpaceLimitApplies()) {
    GTEST_SKIP() << "an address-space limit is accepted but not applied here (as under qemu's "
                    "user mode): a picture cannot be refused for want of memory";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScopedTempDir dir;
  BmpFixture f;
  f.width = kSide;
  f.height = kSide;
  f.bits_per_pixel = 32;
  WriteFile("quenla1f.bmp", WriteBmp(f));  // its header, and a sparse file of rows behind it
  std::filesystem::resize_file("quenla1f.bmp", kFileSize);
  EXPECT_EXIT(LoadUnderALimit("quenla1f.bmp"), ::testing::ExitedWithCode(0),
              std::string("\\[") +
                  "Erreur Win32\\.  Code : 8\\.\nEspace insuffisant pour "
                  "traiter cette commande\\.\\]");
#endif
}

// A run-length picture claiming the largest square accepted, of a few bytes, is drawn from its
// commands: it loads in a few MiB where its expansion would need 64.
TEST(MemoryRefusal, ARunLengthPictureClaimingAHugeSizeLoadsInLittleMemory) {
#ifdef QUENLA_ADDRESS_SPACE_UNLIMITED
  GTEST_SKIP() << "AddressSanitizer reserves the address space a limit would cut";
#else
  if (!AddressSpaceLimitApplies()) {
    GTEST_SKIP() << "an address-space limit is accepted but not applied here (as under qemu's "
                    "user mode)";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScopedTempDir dir;
  BmpFixture f;
  f.width = 8192;
  f.height = 8192;
  f.bits_per_pixel = 8;
  f.compression = kBiRle8;
  f.palette.assign(256, clBlack);
  f.palette[42] = RGB(0, 0, 42);
  f.raw_pixel_data = std::vector<std::uint8_t>{1, 42, 0, 1};  // one pixel, end of picture
  WriteFile("quenla1f.bmp", WriteBmp(f));
  EXPECT_EXIT(LoadRunLengthUnderALimit("quenla1f.bmp"), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
