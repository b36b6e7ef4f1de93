// A classification engine for tests of the framework, with the library table that holds it. What
// it does is written in the model and the record: a model text that holds "open-fails" or
// "open-warns" fails or warns at open; a record that holds "warns", "fails" or "returns-2"
// answers so; one that holds "throws" throws std::length_error("scripted"). Otherwise it gives the
// class "yes" with confidence 0.75. Its converter makes kConvertedTree of an old tree file, with
// the file's further lines in a comment.
#pragma once

namespace zor::test {

struct ScriptedEngineCounts {
  int opens = 0;
  int fetches = 0;
  int closes = 0;
  int closedNull = 0;  // Closes of an empty slot.
  int conversions = 0;
};

ScriptedEngineCounts& scriptedEngineCounts();

// The PMML document that the scripted converter writes for an old decision-tree file.
extern const char* const kConvertedTree;

}  // namespace zor::test
