// The failures the class layer raises. Every one carries the user-visible message, in French,
// without the closing period that the error box adds.
#pragma once

#include <exception>
#include <string>
#include <string_view>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A picture file that cannot be opened: missing, not a regular file, refused, locked.
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(std::string_view file_name);
};

// A file that is not a bitmap the reader accepts.
class EInvalidGraphic : public Exception {
 public:
  EInvalidGraphic();
};

// A file that ends before the part of it the reader needs.
class EReadError : public Exception {
 public:
  EReadError();
};

// A refusal of the system, with its error code and its own text.
class EOSError : public Exception {
 public:
  EOSError(unsigned code, std::string_view system_text);
  unsigned ErrorCode() const { return code_; }
  // The refusal a picture too large to hold in memory gets (ERROR_NOT_ENOUGH_MEMORY).
  static EOSError NotEnoughMemory();

 private:
  unsigned code_;
};

// No drawing context could be had for the window.
class EWindowContextError : public Exception {
 public:
  EWindowContextError();
};

// No drawing context could be had for the picture's side of a copy.
class ECanvasError : public Exception {
 public:
  ECanvasError();
};

// Another graphics resource could not be had; the system's text, or a default one.
class EOutOfResources : public Exception {
 public:
  explicit EOutOfResources(std::string_view system_text = {});
};
