#include "framework/messaging.h"

#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "anacore/messages/messages.h"
#include "anacore/text/files.h"
#include "anacore/text/numbers.h"
#include "anacore/text/words.h"
#include "framework/messages.h"

namespace zor {
namespace {

constexpr std::string_view kNoConverterState = "38999";
constexpr std::string_view kNoConverterText = "Codepage conversion cannot be initialized";
constexpr std::string_view kFirstWarningState = "01H00";
constexpr std::string_view kEngineErrorState = "38900";
constexpr std::string_view kSuccessState = "00000";

// The room that the tokens of a kernel message share after its prefix.
constexpr int kTokenRoom = 60;
constexpr int kTokenCount = 5;

long traceLevelFromEnvironment() {
  const char* level = std::getenv(kTraceLevelVariable);
  const long value = level != nullptr ? leadingInteger(level) : 0;
  return value >= 1 ? value : 1;
}

// Cuts the tokens so that all of them fit into the message: each gets an equal share, and what the
// short ones leave is shared among the long ones.
std::vector<std::string> fittedTokens(const Tokens& tokens) {
  std::vector<std::string> fitted(tokens.begin(),
                                  tokens.begin() + std::min<long>(tokens.size(), kTokenCount));
  const auto used = std::count_if(fitted.begin(), fitted.end(),
                                  [](const std::string& token) { return !token.empty(); });
  const int room = used == 0 ? kTokenRoom : static_cast<int>((kTokenRoom - 4 * used) / used);
  long spare = 0;
  long longTokens = 0;
  for (const std::string& token : fitted) {
    if (token.empty()) continue;
    const auto length = static_cast<long>(token.size());
    if (length <= room) {
      spare += room - length;
    } else {
      ++longTokens;
    }
  }
  if (longTokens == 0) return fitted;
  const auto limit = static_cast<std::size_t>(room + spare / longTokens);
  for (std::string& token : fitted) {
    if (token.size() > limit) token.resize(wholeCharacters(token, limit).size());
  }
  return fitted;
}

// An engine's message as the host is given it: its letter and number, then each token that is not
// empty with its place ("E8641 %1=12 ").
std::string kernelMessageText(const std::string& number, const std::vector<std::string>& tokens) {
  std::string text = number + ' ';
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!tokens[i].empty()) text += '%' + std::to_string(i + 1) + '=' + tokens[i] + ' ';
  }
  return text;
}

}  // namespace

std::string ZORCallContext::toUTF8(std::string_view hostText) const {
  return hostIsUTF8() ? std::string(hostText) : converter->toUTF8(hostText);
}

std::string ZORCallContext::fromUTF8(std::string_view text) const {
  return hostIsUTF8() ? std::string(text) : converter->fromUTF8(text);
}

std::string errorLogPath() { return ZORUFile::getTempDirectory() + "zorTQError.log"; }
std::string defaultTracePath() { return ZORUFile::getTempDirectory() + "zorTQTrace.log"; }

ReturnCode ZORInitializeMessagingAndTrace(const HostCall& call, const sqludf_dbinfo* dbinfo,
                                          ZORCallContext& context) {
  const long single = dbinfo != nullptr ? dbinfo->sbcs_codepage : 0;
  const long twoByte = dbinfo != nullptr ? dbinfo->dbcs_codepage : 0;
  const long composite = dbinfo != nullptr ? dbinfo->comp_codepage : 0;
  context.converter = Converter::createConverter(composite != 0 ? composite : single);
  if (!context.converter) {
    copySqlState(call, kNoConverterState);
    copyMessage(call, kNoConverterText);
    return kError;
  }

  std::string traceFile;
  long traceLevel = 0;
  if (const char* trace = std::getenv(kTraceVariable); trace != nullptr) {
    traceFile = trace == kDefaultTraceFile ? defaultTracePath() : std::string(trace);
    traceLevel = traceLevelFromEnvironment();
  }
  ZORMsg& messages = context.messages;
  if (const ReturnCode code = messages.init(errorLogPath(), traceLevel, traceFile); code < 0) {
    copySqlState(call, std::to_string(messages.pending().number));
    copyMessage(call, messages.pending().text());
    return code;
  }
  messages.setMessageHeader(call.header);
  context.started = true;
  if (ZORMsg::cvTraceLevel() >= 1) {
    for (const auto& [label, page] :
         {std::pair{"sbcs", single}, {"dbcs", twoByte}, {"comp", composite}}) {
      ZORMsg::trace(ZOR_Component::kFramework, 1, msg::kTraceText,
                    std::string(label) + " in DBINFO: " + std::to_string(page));
    }
  }
  return kDone;
}

ReturnCode ZORGenerateKernelMessage(ReturnCode code, const HostCall& call, int& warned) {
  copySqlState(call, kSuccessState);
  copyMessage(call, "");
  const Message& pending = ZORMsg::getInstance().pending();
  const ReturnCode severity =
      pending.severity != kInformation && pending.severity < code ? pending.severity : code;
  if (severity == kDone) return kDone;
  if (severity == kWarning) {
    if (warned != 0) return kDone;
    copySqlState(call, kFirstWarningState);
    warned = 1;
  } else {
    copySqlState(call, kEngineErrorState);
  }
  // An engine that fails must say why; one that does not is named, so that no call reports a
  // failure without words.
  if (pending.number == 0) {
    ZORMsg::getInstance().iexception(severity == kWarning ? kWarning : kError,
                                     ZOR_Component::kFramework,
                                     framework::msg::kFailedWithoutMessage);
  }

  const std::string number = (severity == kWarning ? "W" : "E") + std::to_string(pending.number);
  const std::vector<std::string> fitted = fittedTokens(pending.tokens);
  copyMessage(call, kernelMessageText(number, fitted));
  // The tokens were cut to fit the 70 characters; a host that shows more is handed them whole, so
  // that the catalogue's words that it adds are not filled with cut ones.
  const std::vector<std::string> whole(
      pending.tokens.begin(),
      pending.tokens.begin() + std::min<long>(pending.tokens.size(), kTokenCount));
  if (whole != fitted) {
    const std::string text = kernelMessageText(number, whole);
    sqludf_whole_message(call.message, text.data(), static_cast<long>(text.size()));
  }
  return severity;
}

ReturnCode ZORGenerateMessage(const HostCall& call, long number, Tokens tokens) {
  ZORMsg& messages = ZORMsg::getInstance();
  messages.init(errorLogPath(), 0, {});
  messages.setMessageHeader(call.header);
  return reportError(call, number, std::move(tokens));
}

namespace {

void reportFailure(const HostCall& call, bool started, long number, Tokens tokens) noexcept {
  try {
    if (started) {
      reportError(call, number, std::move(tokens));
    } else {
      // A service of the failure's own, which leaves nothing behind.
      ZORMsg messages;
      const ZORMsg::Scope scope(messages);
      ZORGenerateMessage(call, number, std::move(tokens));
    }
  } catch (const std::bad_alloc&) {
    // Too little memory left even to say so in words: the SQLSTATE alone tells it.
    copySqlState(call, std::to_string(number));
    copyMessage(call, "");
  }
}

}  // namespace

void reportAtBoundary(const HostCall& call, const ZORCallContext& context, long number,
                      Tokens tokens) noexcept {
  reportFailure(call, context.started, number, std::move(tokens));
}

void reportAtBoundary(const HostCall& call, long number, Tokens tokens) noexcept {
  reportFailure(call, false, number, std::move(tokens));
}

}  // namespace zor
