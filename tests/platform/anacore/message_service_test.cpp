// The status of a mining run as its driver hears it.
#include <gtest/gtest.h>

#include <vector>

#include "anacore/messages/message_service.h"

namespace zor {
namespace {

TEST(MessageService, ProgressIsSetOrAddedToAndStopsAtOne) {
  ZORMsg service;
  std::vector<double> heard;
  service.onStatus = [&](const RunStatus& status) { heard.push_back(status.progress); };
  const ZORMsg::Scope scope(service);
  ZORMsg::updateStatusPhase(8630, 0, 0.0);
  ZORMsg::incrementStatusProgress(0.25);
  ZORMsg::incrementStatusProgress(0.5);
  ZORMsg::incrementStatusProgress(0.5);
  ZORMsg::updateStatusProgress(0.5);
  ZORMsg::incrementStatusProgress(0.125);
  EXPECT_EQ(heard, (std::vector<double>{0.0, 0.25, 0.75, 1.0, 0.5, 0.625}));
}

}  // namespace
}  // namespace zor
