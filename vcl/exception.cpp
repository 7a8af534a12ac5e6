/*
 * Builds the messages the exceptions carry: each constructor takes its text from the msg constants
 * or the system, fills any placeholders, and hands Exception the finished string.
 */
#include "vcl/exception.h"

#include "vcl/messages.h"

std::string FormatMessageText(std::string_view pattern, std::string_view value) {
  std::string out(pattern);
  // Only the first %s is replaced, and the inserted value is not scanned again; a pattern without
  // one comes back unchanged.
  if (auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, value);
  return out;
}

std::string FormatWin32Error(unsigned code, std::string_view system_text) {
  std::string out(msg::kWin32Error);
  // The number goes in before the system's text, so a "%d" in that text stays as it is.
  out.replace(out.find("%d"), 2, std::to_string(code));
  return FormatMessageText(out, system_text);
}

std::string WithClosingPeriod(std::string_view text) {
  std::string out(text);
  // Compared as unsigned so that a UTF-8 ending counts as high: "é" ends in 0xA9 and gets a
  // period, while "!" (0x21) does not.
  if (!out.empty() && static_cast<unsigned char>(out.back()) > static_cast<unsigned char>('.'))
    out += '.';
  return out;
}

EFOpenError::EFOpenError(std::string_view file_name)
    : Exception(FormatMessageText(msg::kCannotOpenFile, file_name)) {}

EInvalidGraphic::EInvalidGraphic() : Exception(std::string(msg::kInvalidBitmap)) {}

EReadError::EReadError() : Exception(std::string(msg::kStreamReadError)) {}

EOSError::EOSError(unsigned code, std::string_view system_text)
    : Exception(FormatWin32Error(code, system_text)), code_(code) {}

EOSError EOSError::NotEnoughMemory() {
  return EOSError(msg::kNotEnoughMemoryCode, msg::kNotEnoughMemoryText);
}

EWindowContextError::EWindowContextError() : Exception(std::string(msg::kWindowContext)) {}

ECanvasError::ECanvasError() : Exception(std::string(msg::kCanvasCannotDraw)) {}

EOutOfResources::EOutOfResources(std::string_view system_text)
    : Exception(system_text.empty() ? std::string(msg::kOutOfResources)
                                    : std::string(system_text)) {}
