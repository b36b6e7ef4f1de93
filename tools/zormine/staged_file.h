// A result file in the making. It is written under another name beside its place and takes that
// place only when the run has succeeded; otherwise it is removed, also when a signal ends the
// program (it is a temporary file until then).
#pragma once

#include <optional>
#include <string>

#include "anacore/messages/return_code.h"
#include "anacore/text/files.h"

namespace zor::tool {

class StagedFile {
 public:
  StagedFile() = default;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile() = default;

  // With an empty destination the file is only ever a scratch file. Failures raise their message.
  ReturnCode create(const std::string& destination);
  ReturnCode publish() const;

  const std::string& path() const { return file_->path(); }

 private:
  std::string destination_;
  std::optional<TemporaryFile> file_;
};

}  // namespace zor::tool
