// A file of time-stamped lines that all users' processes append to. A line is one write, so lines
// from different threads and processes do not mix.
#pragma once

#include <string>
#include <string_view>

#include "anacore/text/files.h"

namespace zor {

class LogFile {
 public:
  // Opens or creates the file and gives it the mode 0666. It lies in a directory where anybody can
  // plant names, so a link of either kind and anything but a regular file are refused.
  bool open(const std::string& path);
  bool isOpen() const { return static_cast<bool>(file_); }

  void writeLine(std::string_view text) const;

 private:
  File file_;
};

}  // namespace zor
