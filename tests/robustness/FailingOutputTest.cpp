// A result file that cannot be written: each case gets its own message, and
// no run on a failing disk or a closed folder claims "Success!!".
#include <gtest/gtest.h>
#include <unistd.h>

#include "BitmapWriter.h"
#include "CliProcess.h"
#include "RunExpectations.h"
#include "ScratchDevices.h"
#include "TempFolder.h"

namespace mottlex::robustness {
namespace {

namespace fs = std::filesystem;

class FailingOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The input lives outside the working folder, readable by everyone.
    testing::WriteAllBytes(inputs_ / "noisy.bmp", EncodeBitmap(NoisyBitmap(32, 24)));
    fs::create_directory(work_);
  }

  void ExpectOutputFailure(const TCliRun& run, const std::string& message) {
    EXPECT_EQ(run.exitStatus, kExitFailed) << run.standardError;
    EXPECT_EQ(run.LogLines(), LogOf(MessageLines(message)));
    EXPECT_EQ(run.Fields()["Image Size X"], "32") << "the size is shown before the statistics stage";
    EXPECT_EQ(run.Fields()["Image Size Y"], "24");
    EXPECT_EQ(run.standardOutput.find(Message::kSuccess), std::string::npos);
  }

  std::string Input() const { return (inputs_ / "noisy.bmp").string(); }

  // The result file a link to a full device of the test's own; false when
  // no device node can be made here.
  bool ResultFileOnAFullDevice() const {
    if (!testing::MakeDeviceNode(inputs_ / "full", testing::TDeviceKind::Full)) return false;
    fs::create_symlink(inputs_ / "full", work_ / "resultSD.csv");
    return true;
  }

  const testing::TTempFolder inputs_;
  const fs::path work_ = inputs_ / "work";
};

// Cases where file permissions must refuse the write. Root may write
// anywhere, so as root the tool runs as the unprivileged user.
class UnprivilegedOutputTest : public FailingOutputTest {
 protected:
  void SetUp() override {
    FailingOutputTest::SetUp();
    if (!CanRunUnprivileged(Input())) {
      GTEST_SKIP() << "running as root, and either the switch to an unprivileged user is refused or that "
                      "user cannot read the temporary folder: file permissions cannot bind here";
    }
  }
};

TEST_F(UnprivilegedOutputTest, ReadOnlyWorkingFolder) {
  fs::permissions(work_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);

  const TCliRun run = RunCli(Input(), work_, TRunAs::Unprivileged);

  ExpectOutputFailure(run, Message::kOutputNotOpened);
  EXPECT_FALSE(fs::exists(work_ / "resultSD.csv"));
}

TEST_F(UnprivilegedOutputTest, ReadOnlyResultFileIsKept) {
  const fs::path result = work_ / "resultSD.csv";
  testing::WriteAllText(result, kEarlierResult);
  // The folder is open to all, so the file's own mode alone refuses the write.
  fs::permissions(work_, fs::perms::all);
  ASSERT_EQ(::chown(result.c_str(), UnprivilegedUserId(), static_cast<gid_t>(-1)), 0);
  fs::permissions(result, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  const TCliRun run = RunCli(Input(), work_, TRunAs::Unprivileged);

  ExpectOutputFailure(run, Message::kOutputNotOpened);
  EXPECT_EQ(ReadResultFile(work_), kEarlierResult);
}

TEST_F(FailingOutputTest, ResultFileIsAFolder) {
  fs::create_directory(work_ / "resultSD.csv");

  const TCliRun run = RunCli(Input(), work_);

  ExpectOutputFailure(run, Message::kOutputNotOpened);
  EXPECT_TRUE(fs::is_directory(work_ / "resultSD.csv"));
}

TEST_F(FailingOutputTest, FullDisk) {
  if (!ResultFileOnAFullDevice()) GTEST_SKIP() << "no device node can be made here (root only)";

  const TCliRun run = RunCli(Input(), work_);

  ExpectOutputFailure(run, Message::kOutputNotWritten);
}

// A full disk must be noticed on the short one-line file of an image without
// noise too.
TEST_F(FailingOutputTest, FullDiskOnAnImageWithoutNoise) {
  if (!ResultFileOnAFullDevice()) GTEST_SKIP() << "no device node can be made here (root only)";
  testing::WriteAllBytes(inputs_ / "noisy.bmp",
                EncodeBitmap(GrayBitmap(32, 24, [](std::int32_t, std::int32_t) { return std::uint8_t{77}; })));

  const TCliRun run = RunCli(Input(), work_);

  ExpectOutputFailure(run, Message::kOutputNotWritten);
  EXPECT_EQ(run.standardOutput.find(Message::kNoNoise), std::string::npos);
}

// The same folder made writable again: the failures above came from the
// output, not from the input or the unprivileged user.
TEST_F(UnprivilegedOutputTest, SameRunInWritableFolderSucceeds) {
  fs::permissions(work_, fs::perms::all);

  const TCliRun run = RunCli(Input(), work_, TRunAs::Unprivileged);

  EXPECT_EQ(run.exitStatus, kExitMeasured) << run.standardError;
  EXPECT_EQ(run.LogLines(), LogOf(MessageLines(Message::kSuccess)));
  EXPECT_EQ(ResultLineCount(ReadResultFile(work_)), 23);
}

}  // namespace
}  // namespace mottlex::robustness
