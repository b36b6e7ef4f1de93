// What an apply statement keeps between its calls, in the scratchpad that the host keeps for it.
// The host fills the scratchpad with zero bytes before the first call, which is the state of a
// statement that has opened nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/engine_table.h"
#include "framework/messaging.h"
#include "orx/sqludf.h"

namespace zor {

// The function family of an exported function.
enum class ZORModelType : std::int32_t { kClustering = 0, kClassification = 3, kRegression = 6 };

// The statement's services and the buffers that its rows reuse, so that a row allocates nothing.
struct ZORApplyStatement {
  ZORCallContext context;
  // The image's bytes before its text, as on the first row.
  std::vector<std::byte> headerPrefix;
  std::string model;
  std::string prefix;
  std::string record;
  std::string recordUTF8;
  std::string resultText;
  std::string hostResult;
};

struct ZORApply_Scratchpad {
  ZOREngineKind engineKind;
  std::array<void*, kEngineKinds> handles;  // One slot for each kind, owned by its engine.
  std::int32_t warned;                      // A warning of the statement has been reported.
  ZORApplyStatement* statement;             // Made by the first call, deleted by the final one.

  void*& handleOf(ZOREngineKind kind) { return handles[static_cast<std::size_t>(kind)]; }
};

static_assert(std::is_trivially_copyable_v<ZORApply_Scratchpad> &&
              sizeof(ZORApply_Scratchpad) <= SQLUDF_SCRATCHPAD_LEN);

inline ZORApply_Scratchpad& scratchpadOf(sqludf_scratchpad* scratchpad) {
  return *reinterpret_cast<ZORApply_Scratchpad*>(scratchpad->data);
}

}  // namespace zor
