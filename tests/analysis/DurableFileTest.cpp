// The one durable file writer: a file lands whole under its name or the
// earlier one stays; what it replaces keeps its mode; links lead to the file
// they name; devices and FIFOs are written, never replaced; every failure
// says the system's reason and leaves nothing behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "output/DurableFile.h"
#include "ScratchDevices.h"
#include "TempFolder.h"

namespace mottlex {
namespace {

namespace fs = std::filesystem;
using testing::FolderListing;
using testing::TTempFolder;

std::string Content(const fs::path& path) {
  const std::vector<unsigned char> bytes = testing::ReadAllBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode;
}

// The umask this process has, without changing it for good.
mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Where a file may be written and what must hold after it was: the earlier
// content or the new one at the place the path leads to, the folder's names
// (no temporary file left), and the file's type and mode.
struct TWriteCase {
  std::string name;
  std::function<void(const fs::path& folder)> prepare;
  std::string path;      // written, relative to the folder
  std::string landsIn;   // where the new content must be found
  std::string listing;   // the folder's names afterwards
  mode_t mode;           // of `landsIn` (0: not checked)
};

TEST(DurableFile, LandsWhereThePathLeadsAndKeepsTheMode) {
  const mode_t fresh = S_IFREG | (0666 & ~CurrentUmask());
  const TWriteCase cases[] = {
      {"new name", [](const fs::path&) {}, "new.csv", "new.csv", "new.csv", fresh},
      {"replaced, mode kept",
       [](const fs::path& f) {
         testing::WriteAllText(f / "old.csv", "earlier\n");
         fs::permissions(f / "old.csv", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
       },
       "old.csv", "old.csv", "old.csv", S_IFREG | 0640},
      {"through a link, the link kept",
       [](const fs::path& f) {
         fs::create_directory(f / "real");
         testing::WriteAllText(f / "real" / "table.csv", "earlier\n");
         fs::create_symlink("real/table.csv", f / "link.csv");
       },
       "link.csv", "real/table.csv", "link.csv real", 0},
      {"through a link to no file: made where it points",
       [](const fs::path& f) { fs::create_symlink("made.csv", f / "dangling.csv"); },
       "dangling.csv", "made.csv", "dangling.csv made.csv", fresh},
  };
  for (const TWriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TTempFolder folder;
    c.prepare(folder.Path());
    EXPECT_EQ(WriteFileDurably((folder / c.path).string(), "new\ncontent\n"), "");
    EXPECT_EQ(Content(folder / c.landsIn), "new\ncontent\n");
    EXPECT_EQ(FolderListing(folder.Path()), c.listing);
    if (c.mode != 0) {
      EXPECT_EQ(ModeOf(folder / c.landsIn), c.mode);
    }
    if (c.path != c.landsIn) {
      EXPECT_TRUE(fs::is_symlink(folder / c.path));
    }
  }
}

TEST(DurableFile, RefusalsSayTheSystemsReasonAndLeaveNothing) {
  const TTempFolder folder;
  fs::create_directory(folder / "a folder");
  testing::WriteAllText(folder / "plain", "a file\n");
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {(folder / "a folder").string(), EISDIR},
      {(folder / "missing" / "x.csv").string(), ENOENT},
      {(folder / "plain" / "x.csv").string(), ENOTDIR},
      {"", ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TDurableFile file(c.path);
    EXPECT_FALSE(file.Open());
    EXPECT_EQ(file.Error(), c.error);
    EXPECT_EQ(file.Problem(), "cannot write " + c.path + ": " + std::strerror(c.error));
    EXPECT_FALSE(file.Write("x"));
    EXPECT_FALSE(file.Commit());
  }
  EXPECT_EQ(FolderListing(folder.Path()), "a folder plain");
  EXPECT_TRUE(fs::is_empty(folder / "a folder"));
}

// A folder that takes no new file (one the user may not write) still lets
// its writable files be rewritten, in place, as they always could be. Run as
// an ordinary user: as root, in a child that gives up its rights first.
TEST(DurableFile, AWritableFileInAFolderThatTakesNoNewFileIsRewrittenInPlace) {
  const TTempFolder folder;
  const fs::path locked = folder / "locked";
  fs::create_directory(locked);
  testing::WriteAllText(locked / "resultSD.csv", "earlier\n");
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod((locked / "resultSD.csv").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    const std::string problem = WriteFileDurably((locked / "resultSD.csv").string(), "new\n");
    ::_exit(problem.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod(locked.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Content(locked / "resultSD.csv"), "new\n");
  EXPECT_EQ(FolderListing(locked), "resultSD.csv");
}

// Until committed, the file is a temporary one beside the earlier file,
// which stays as it was when the writer gives up or goes.
TEST(DurableFile, NothingReplacedBeforeTheCommit) {
  const TTempFolder folder;
  const fs::path target = folder / "result.csv";
  testing::WriteAllText(target, "earlier\n");
  {
    TDurableFile file(target.string());
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("half of it"));
    EXPECT_EQ(fs::path(file.TemporaryPath()).parent_path(), folder.Path());
    EXPECT_TRUE(fs::exists(file.TemporaryPath()));
    EXPECT_EQ(Content(target), "earlier\n");
  }
  EXPECT_EQ(Content(target), "earlier\n");
  EXPECT_EQ(FolderListing(folder.Path()), "result.csv");

  TDurableFile file(target.string());
  ASSERT_TRUE(file.Open());
  ASSERT_TRUE(file.Write("the whole"));
  file.Abandon();
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(Content(target), "earlier\n");
  EXPECT_EQ(FolderListing(folder.Path()), "result.csv");
}

// A device behind a name (or a link) is written, and stays the device it
// was: the full one says why it refuses.
TEST(DurableFile, DevicesAreWrittenNeverReplaced) {
  const TTempFolder folder;
  if (!testing::MakeDeviceNode(folder / "full", testing::TDeviceKind::Full) ||
      !testing::MakeDeviceNode(folder / "null", testing::TDeviceKind::Null)) {
    GTEST_SKIP() << "device nodes cannot be made here (not root, or a folder mounted nodev)";
  }
  fs::create_symlink("full", folder / "plot.png");
  for (const std::string name : {"full", "plot.png"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(WriteFileDurably((folder / name).string(), "picture"),
              "cannot write " + (folder / name).string() + ": " + std::strerror(ENOSPC));
  }
  EXPECT_EQ(WriteFileDurably((folder / "null").string(), "picture"), "");
  EXPECT_TRUE(fs::is_character_file(folder / "full"));
  EXPECT_TRUE(fs::is_character_file(folder / "null"));
  EXPECT_TRUE(fs::is_symlink(folder / "plot.png"));
  EXPECT_EQ(FolderListing(folder.Path()), "full null plot.png");
}

TEST(DurableFile, AFifoIsWrittenThrough) {
  const TTempFolder folder;
  const fs::path fifo = folder / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reading end first, so that opening the writing end does not wait.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(WriteFileDurably(fifo.string(), "through the pipe"), "");
  char received[64] = {};
  EXPECT_EQ(::read(reader, received, sizeof received), 16);
  ::close(reader);
  EXPECT_STREQ(received, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// The write that finds the disk full fails with the system's reason; the
// earlier file and nothing else is there after.
TEST(DurableFile, AFullDiskLeavesTheEarlierFile) {
  const TTempFolder folder;
  const testing::TFullDisk disk(folder / "disk");
  if (!disk.Mounted()) GTEST_SKIP() << "a file system cannot be mounted here (not root)";
  testing::WriteAllText(disk / "table.csv", "earlier\n");
  disk.Fill();

  TDurableFile file((disk / "table.csv").string());
  ASSERT_TRUE(file.Open());
  EXPECT_FALSE(file.Write(std::string(10000, 'x')));
  EXPECT_EQ(file.Error(), ENOSPC);
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(file.Problem(), "cannot write " + (disk / "table.csv").string() + ": No space left on device");
  EXPECT_EQ(Content(disk / "table.csv"), "earlier\n");
  EXPECT_EQ(FolderListing(disk.Path()), "filler table.csv");
}

}  // namespace
}  // namespace mottlex
