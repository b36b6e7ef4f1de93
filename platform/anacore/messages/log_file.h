// A file of time-stamped lines that a user's processes append to. A line is one write, so lines
// from different threads and processes do not mix. The lines hold what the messages name, values
// of records among them, so the file is its owner's alone.
#pragma once

#include <string>
#include <string_view>

#include "anacore/text/files.h"

namespace zor {

class LogFile {
 public:
  enum class Opened {
    kOpened,
    // The file belongs to another user: nothing is written into it, so that no record of this
    // user's reaches that user.
    kOthersFile,
    kFailed,
  };

  // Opens or creates the file, for its owner alone (mode 0600). It lies in a directory where
  // anybody can plant names, so a link of either kind and anything but a regular file are refused.
  Opened open(const std::string& path);
  bool isOpen() const { return static_cast<bool>(file_); }
  // Why the last open failed, in words.
  const std::string& failure() const { return failure_; }

  void writeLine(std::string_view text) const;

 private:
  Opened failed(std::string reason);

  File file_;
  std::string failure_;
};

}  // namespace zor
