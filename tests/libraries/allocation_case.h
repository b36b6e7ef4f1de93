// What a library's allocation-failure test works with: the library's import, apply and model-name
// functions, and models of each of its engines, each with a record to score.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "orx/udf_signatures.h"

namespace zor::test {

struct LibraryFunctions {
  orx::ImportModelLocatorUdf* importDocument;
  orx::ImportFileLocatorUdf* importFile;
  orx::ApplyLocatorUdf* apply;
  orx::ApplyValueUdf* applyValue;
  orx::ModelInfoLocatorUdf* modelName;
  // The start of the message of an engine that reports memory running out as an error of its
  // own, with SQLSTATE 38900, or nothing.
  const char* engineMemoryMessage = "";
};

struct AllocationCase {
  std::string name{};
  std::string document{};  // Imported as a CLOB, unless a file is given.
  std::string file{};      // A model file or an old result file, imported by its path.
  std::string record{};
  // The result worked out by hand, or, when empty, what the same statement gives without a
  // failure.
  std::string expected{};
};

// Tests show a case by its name.
inline void PrintTo(const AllocationCase& model, std::ostream* out) { *out << model.name; }

// A trained model and a record that fits it, from a seed of the scoring fuzz target: a byte that
// chooses the engine, the record, a zero byte and the document.
AllocationCase scoringSeed(std::string name, std::string_view seed);

// The path of an old result file, written out from a seed of the conversion fuzz target: a byte
// that chooses the converter, then the file.
std::string oldFileSeed(std::string_view seed);

// The folder of the test's temporary files, where the conversions write theirs too.
std::string temporaryFolder();

}  // namespace zor::test
