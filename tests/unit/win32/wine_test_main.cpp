// The unit tests' entry point on Windows: the floating-point unit set up as the program sets it
// at start-up, so the tests check the arithmetic the program really runs.
//
// The tests run on a thread of their own, and the process ends only once it is its main thread
// alone. GoogleTest keeps a thread's thread-local values (a SCOPED_TRACE's stack, a failure's
// reporter) with a watcher thread that waits for that thread to end; a watcher of the main
// thread would still be waiting while the process ended, and a process that ends while another
// of its threads is being torn down can crash after every test passed. The tests' thread ends
// first, its watchers follow it, then the process ends as a program does.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "vcl/fpu.h"
#include "vcl/win32/windows_api.h"
// After <windows.h>, whose types it uses.
#include <tlhelp32.h>

namespace {

// How long the threads left once the tests ended (GoogleTest's watchers) may take to end.
constexpr DWORD kOtherThreadsEndMilliseconds = 60'000;
constexpr int kExitNoTestThread = 2;
constexpr int kExitThreadsLeft = 3;

struct CloseKernelHandle {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using KernelHandle = std::unique_ptr<void, CloseKernelHandle>;

struct Arguments {
  int* argc;
  char** argv;
};

DWORD WINAPI RunTests(void* parameter) {
  // The control word is each thread's own: set on the thread the tests run on.
  fpu::SetExtendedPrecision();
  const Arguments& arguments = *static_cast<const Arguments*>(parameter);
  testing::InitGoogleTest(arguments.argc, arguments.argv);
  return static_cast<DWORD>(RUN_ALL_TESTS());
}

// This process's threads other than the calling one, opened to be waited on.
std::vector<KernelHandle> OtherThreads() {
  std::vector<KernelHandle> threads;
  const HANDLE taken = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (taken == INVALID_HANDLE_VALUE) return threads;
  const KernelHandle snapshot(taken);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Thread32First(snapshot.get(), &entry); more;
       more = ::Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID != ::GetCurrentProcessId() ||
        entry.th32ThreadID == ::GetCurrentThreadId())
      continue;
    // A thread that ended since the snapshot cannot be opened: nothing to wait for.
    if (HANDLE thread = ::OpenThread(SYNCHRONIZE, FALSE, entry.th32ThreadID))
      threads.emplace_back(thread);
  }
  return threads;
}

// Waits until every other thread of the process has ended, at most `milliseconds` in all.
bool OtherThreadsEnded(DWORD milliseconds) {
  const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
  for (;;) {
    const std::vector<KernelHandle> threads = OtherThreads();
    if (threads.empty()) return true;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) {
      std::fprintf(stderr, "wine_test_main: %zu other threads still run %lu ms after the tests\n",
                   threads.size(), static_cast<unsigned long>(milliseconds));
      return false;
    }
    // One at a time: a wait takes at most MAXIMUM_WAIT_OBJECTS handles, and the snapshot is
    // taken again after each end in case a thread started another.
    ::WaitForSingleObject(threads.front().get(), static_cast<DWORD>(deadline - now));
  }
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments{&argc, argv};
  const KernelHandle tests(::CreateThread(nullptr, 0, RunTests, &arguments, 0, nullptr));
  if (!tests) {
    std::fprintf(stderr, "wine_test_main: no thread for the tests (error %lu)\n",
                 static_cast<unsigned long>(::GetLastError()));
    return kExitNoTestThread;
  }
  ::WaitForSingleObject(tests.get(), INFINITE);
  DWORD result = 0;
  ::GetExitCodeThread(tests.get(), &result);
  std::fflush(nullptr);
  if (!OtherThreadsEnded(kOtherThreadsEndMilliseconds)) return kExitThreadsLeft;
  return static_cast<int>(result);
}
