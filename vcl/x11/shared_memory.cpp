#include "vcl/x11/shared_memory.h"

#include <X11/Xlib-xcb.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

namespace x11 {

namespace {

constexpr char kMemoryFileName[] = "quenla-image";
constexpr int kSharedSegmentMode = 0600;
constexpr int kNoSegment = -1;
constexpr int kNoFile = -1;
constexpr std::uint16_t kFilePassingMinor = 2;  // MIT-SHM 1.2 attaches file descriptors

// A file descriptor of ours, closed with its owner.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (fd_ != kNoFile) close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, kNoFile); }
  explicit operator bool() const { return fd_ != kNoFile; }

 private:
  int fd_;
};

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

// Descriptors travel only over a local socket; XCB would drop a connection of another kind on
// the first one sent.
bool ConnectionPassesFiles(Display* display) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(ConnectionNumber(display), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return false;
  return address.ss_family == AF_UNIX;
}

bool ServerAttachesFiles(xcb_connection_t* connection) {
  const std::unique_ptr<xcb_shm_query_version_reply_t, FreeReply> version(
      xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
  return version && (version->major_version > 1 ||
                     (version->major_version == 1 && version->minor_version >= kFilePassingMinor));
}

// What the library keeps between calls. A remote display refuses a segment asynchronously, so
// the attach is tried under an error handler of our own and the answer fetched with XSync; Xlib
// gives a handler nothing of ours to write to, hence a record for the process.
struct State {
  int attach_error = 0;  // the last error raised while attaching a segment
};

State& state() {
  static State s;
  return s;
}

int RecordAttachError(Display*, XErrorEvent* event) {
  state().attach_error = event->error_code;
  return 0;
}

}  // namespace

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : kind_(std::exchange(other.kind_, Kind::kNone)),
      address_(std::exchange(other.address_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)) {}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
  if (this != &other) {
    Release();
    kind_ = std::exchange(other.kind_, Kind::kNone);
    address_ = std::exchange(other.address_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

SharedMemory::~SharedMemory() { Release(); }

void SharedMemory::Release() {
  if (kind_ == Kind::kMemoryFile) munmap(address_, bytes_);
  if (kind_ == Kind::kSegment) shmdt(address_);
  kind_ = Kind::kNone;
}

SharedMemory AttachMemoryFile(Display* display, std::size_t bytes, XShmSegmentInfo& segment) {
  UniqueFd file(memfd_create(kMemoryFileName, MFD_CLOEXEC));
  if (!file || ftruncate(file.get(), static_cast<off_t>(bytes)) != 0) return {};
  void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file.get(), 0);
  if (address == MAP_FAILED) return {};
  SharedMemory memory(SharedMemory::Kind::kMemoryFile, address, bytes);

  xcb_connection_t* connection = XGetXCBConnection(display);
  const xcb_shm_seg_t id = xcb_generate_id(connection);
  // The request takes the descriptor: XCB closes it once it is sent.
  const std::unique_ptr<xcb_generic_error_t, FreeReply> error(xcb_request_check(
      connection, xcb_shm_attach_fd_checked(connection, id, file.release(), False)));
  if (error) return {};
  segment.shmseg = id;
  segment.shmid = kNoSegment;
  segment.shmaddr = static_cast<char*>(address);
  segment.readOnly = False;
  return memory;
}

SharedMemory AttachSegment(Display* display, std::size_t bytes, XShmSegmentInfo& segment) {
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | kSharedSegmentMode);
  if (id == kNoSegment) return {};
  void* address = shmat(id, nullptr, 0);
  // Marked for removal before anything else: the segment now goes away with its last detach,
  // ours or the server's, even if we are killed.
  shmctl(id, IPC_RMID, nullptr);
  if (address == reinterpret_cast<void*>(-1)) return {};
  SharedMemory memory(SharedMemory::Kind::kSegment, address, bytes);

  segment.shmid = id;
  segment.shmaddr = static_cast<char*>(address);
  segment.readOnly = False;
  XSync(display, False);
  state().attach_error = 0;
  XErrorHandler previous = XSetErrorHandler(RecordAttachError);
  const Status attached = XShmAttach(display, &segment);
  XSync(display, False);
  XSetErrorHandler(previous);
  if (!attached || state().attach_error != 0) return {};
  return memory;
}

SharedMemory AttachSharedMemory(Display* display, std::size_t bytes, XShmSegmentInfo& segment) {
  if (ConnectionPassesFiles(display) && ServerAttachesFiles(XGetXCBConnection(display))) {
    if (SharedMemory memory = AttachMemoryFile(display, bytes, segment)) return memory;
  }
  return AttachSegment(display, bytes, segment);
}

}  // namespace x11
