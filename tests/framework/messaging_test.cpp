/*
 * Checks how engine messages and set-up failures reach the host's SQLSTATE and message buffers.
 * The KernelMessage tests raise messages in a ZORMsg that a Scope makes current, then have
 * ZORGenerateKernelMessage turn the return code and the pending message into host output. The
 * MessagingSetUp tests steer ZORInitializeMessagingAndTrace through environment variables, and
 * look at the trace file, the code page conversion and the reported failures. Where a text is too
 * long for the buffer, orx::takeWholeMessage gives the uncut one.
 */
#include "framework/messaging.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "framework/host.h"
#include "orx/whole_message.h"
#include "support/scratch_directory.h"

namespace zor::test {
namespace {

// The order of the members matters: call points into buffers and scope refers to messages, so both
// must be declared after what they use. Destruction runs in reverse, which ends the scope before
// messages goes.
struct Kernel {
  HostCallBuffers buffers;
  HostCall call{buffers.sqlstate, buffers.message, "DM_applyClasModel"};
  ZORMsg messages;
  ZORMsg::Scope scope{messages};
};

std::string repeated(std::string_view text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result.append(text);
  return result;
}

// The tokens are cut to fit the 70 characters, and a host that shows more is handed them whole,
// so that the catalogue's words are filled with whole tokens.
TEST(KernelMessage, FitsTheTokensIntoTheMessageAndHandsThemWhole) {
  const std::string fifty(50, 'a');
  const std::string forty(40, 'x');
  const struct {
    const char* what;
    Tokens tokens;
    // The cut messages have at most 66 bytes. "E3220 " takes 6, and each token costs 4 more for
    // its "%n=" and the space after it. Two tokens leave 60 - 8 = 52 bytes, of which "bcd" takes 3
    // and the long one 49. Five equal tokens leave 60 - 20 = 40 bytes, 8 for each.
    std::string expected;
    std::string whole;  // Empty where nothing was cut.
  } cases[] = {
      {"a long and a short token",
       {fifty, "bcd"},
       "E3220 %1=" + std::string(49, 'a') + " %2=bcd ",
       "E3220 %1=" + fifty + " %2=bcd "},
      {"five long tokens", Tokens(5, forty),
       "E3220 %1=xxxxxxxx %2=xxxxxxxx %3=xxxxxxxx %4=xxxxxxxx %5=xxxxxxxx ",
       "E3220 %1=" + forty + " %2=" + forty + " %3=" + forty + " %4=" + forty + " %5=" + forty +
           " "},
      {"no tokens", {}, "E3220 ", ""},
      {"an empty token keeps its place", {"", "b"}, "E3220 %2=b ", ""},
      // 56 bytes would end in the first byte of the 28th two-byte character.
      {"a cut keeps whole characters",
       {"x" + repeated("\u00e9", 59)},
       "E3220 %1=x" + repeated("\u00e9", 27) + " ",
       "E3220 %1=x" + repeated("\u00e9", 59) + " "},
  };
  for (const auto& c : cases) {
    Kernel kernel;
    // The message is only left pending here. ZORGenerateKernelMessage is not given
    // kernel.messages, so the scope in Kernel has to be in force for it to be found.
    kernel.messages.iexception(kError, ZOR_Component::kMining, 3220, c.tokens);
    int warned = 0;
    EXPECT_EQ(ZORGenerateKernelMessage(kError, kernel.call, warned), kError) << c.what;
    EXPECT_STREQ(kernel.buffers.sqlstate, "38900") << c.what;
    EXPECT_EQ(kernel.buffers.message, c.expected.substr(0, 70)) << c.what;
    // The whole text is looked up by the address of the message buffer. No value comes back when
    // nothing was cut, which matches the empty string in the table.
    EXPECT_EQ(orx::takeWholeMessage(kernel.buffers.message).value_or(""), c.whole) << c.what;
  }
}

TEST(KernelMessage, MapsCodesAndPendingSeverities) {
  Kernel kernel;
  // One variable goes through all the calls of this test, because what was reported before changes
  // what a later warning gives.
  int warned = 0;
  EXPECT_EQ(ZORGenerateKernelMessage(kDone, kernel.call, warned), kDone);
  EXPECT_STREQ(kernel.buffers.sqlstate, "00000");

  kernel.messages.iexception(kWarning, ZOR_Component::kMining, 17, {"w"});
  EXPECT_EQ(ZORGenerateKernelMessage(kWarning, kernel.call, warned), kWarning);
  EXPECT_STREQ(kernel.buffers.sqlstate, "01H00");
  EXPECT_STREQ(kernel.buffers.message, "W17 %1=w ");
  // A second warning after one that was reported counts as success and empties the message. With a
  // fresh variable and nothing pending, the same code gives W38924, as the next test shows.
  EXPECT_EQ(ZORGenerateKernelMessage(kWarning, kernel.call, warned), kDone);
  EXPECT_STREQ(kernel.buffers.sqlstate, "00000");
  EXPECT_STREQ(kernel.buffers.message, "");

  // A success that left an error pending is an error.
  kernel.messages.iexception(kError, ZOR_Component::kMining, 18);
  // The earlier warning does not silence an error: the pending severity outweighs both the kDone
  // passed in and the warning already shown.
  EXPECT_EQ(ZORGenerateKernelMessage(kDone, kernel.call, warned), kError);
  EXPECT_STREQ(kernel.buffers.sqlstate, "38900");
  EXPECT_STREQ(kernel.buffers.message, "E18 ");
}

TEST(KernelMessage, NamesAnEngineThatFailsWithoutAMessage) {
  const struct {
    ReturnCode code;
    const char* sqlstate;
    const char* message;
  } cases[] = {
      {kError, "38900", "E38924 "},
      {kSevereError, "38900", "E38924 "},
      {kWarning, "01H00", "W38924 "},
  };
  for (const auto& c : cases) {
    Kernel kernel;
    int warned = 0;
    EXPECT_EQ(ZORGenerateKernelMessage(c.code, kernel.call, warned), c.code);
    EXPECT_STREQ(kernel.buffers.sqlstate, c.sqlstate);
    EXPECT_STREQ(kernel.buffers.message, c.message);
    // The substitute message becomes the pending one as well, so later readers of messages see the
    // same number as the host.
    EXPECT_EQ(kernel.messages.pending().number, 38924);
  }
}

// The environment belongs to the whole process, so each test starts from known variables and
// clears them afterwards. The scratch directory is new for each test, since the framework makes a
// new fixture object every time.
class MessagingSetUp : public ::testing::Test {
 protected:
  void SetUp() override {
    // The default trace file is made under TMPDIR, so this keeps it in the scratch directory,
    // where the test can read it.
    setenv("TMPDIR", directory.path().c_str(), 1);
    unsetenv(kTraceVariable);
    unsetenv(kTraceLevelVariable);
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    unsetenv(kTraceVariable);
    unsetenv(kTraceLevelVariable);
  }

  ScratchDirectory directory;
};

TEST_F(MessagingSetUp, TracesWhereTheEnvironmentSays) {
  // The empty string stands for a level that is not set and has to come first: nothing unsets the
  // variable between rounds. All three cases must fall back to level 1.
  for (const char* level : {"", "0", "x"}) {
    setenv(kTraceVariable, "DEFAULT", 1);
    if (*level != '\0') setenv(kTraceLevelVariable, level, 1);
    HostCallBuffers buffers;
    ZORCallContext context;
    const ZORMsg::Scope scope(context.messages);
    ASSERT_EQ(ZORInitializeMessagingAndTrace({buffers.sqlstate, buffers.message, "f"},
                                             &buffers.dbinfo, context),
              kDone);
    EXPECT_EQ(ZORMsg::cvTraceLevel(), 1) << level;
    // Ends this round's messaging while its scope still holds, before the next round sets up the
    // same trace file and before the file is read below.
    context.messages.exit();
  }
  const std::string trace = directory.read("zorTQTrace.log");
  EXPECT_NE(trace.find("comp in DBINFO: 1208"), std::string::npos) << trace;
}

TEST_F(MessagingSetUp, TakesTheSingleByteCodePageWithoutAComposite) {
  HostCallBuffers buffers(0);
  buffers.dbinfo.sbcs_codepage = 819;
  ZORCallContext context;
  const ZORMsg::Scope scope(context.messages);
  ASSERT_EQ(ZORInitializeMessagingAndTrace({buffers.sqlstate, buffers.message, "f"},
                                           &buffers.dbinfo, context),
            kDone);
  EXPECT_EQ(context.toUTF8("\xe9"), "\xc3\xa9");

  // The same context is set up a second time, now with a number that no converter exists for; the
  // earlier success must not hide the failure.
  buffers.dbinfo.sbcs_codepage = 99999;
  EXPECT_LT(ZORInitializeMessagingAndTrace({buffers.sqlstate, buffers.message, "f"},
                                           &buffers.dbinfo, context),
            0);
  EXPECT_STREQ(buffers.sqlstate, "38999");
  EXPECT_STREQ(buffers.message, "Codepage conversion cannot be initialized");
}

// The whole message, which the host may show in place of the 70 characters, names the file and
// says why it cannot be opened.
TEST_F(MessagingSetUp, ATraceThatCannotBeOpenedFailsWithItsNumberAndWhy) {
  // The long name pushes the message past the 70 characters, so that this case needs the whole
  // message.
  const std::string folder = directory.path("a folder with a name long enough to be cut");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string fifo = directory.path("fifo");
  // Opening a FIFO for writing normally waits for a reader. None exists here, so the set-up has to
  // refuse it instead of hanging.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = directory.path("link");
  // The target does not exist either, but the expected reason is the link itself.
  ASSERT_EQ(symlink(directory.path("elsewhere").c_str(), link.c_str()), 0);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {directory.path("no/such/dir/trace"), "No such file or directory"},
      {folder, "Is a directory"},
      {fifo, "it is a FIFO or a device that nothing reads"},
      {link, "it is a symbolic link"},
  };
  for (const auto& c : cases) {
    setenv(kTraceVariable, c.path.c_str(), 1);
    HostCallBuffers buffers;
    ZORCallContext context;
    const ZORMsg::Scope scope(context.messages);
    EXPECT_LT(ZORInitializeMessagingAndTrace({buffers.sqlstate, buffers.message, "f"},
                                             &buffers.dbinfo, context),
              0);
    EXPECT_STREQ(buffers.sqlstate, "38990");
    const std::string whole = "The trace file " + c.path + " cannot be opened: " + c.reason + ".";
    // A message that fits has no separate whole text, so the buffer itself is compared then.
    EXPECT_EQ(orx::takeWholeMessage(buffers.message).value_or(buffers.message), whole);
  }
}

}  // namespace
}  // namespace zor::test
