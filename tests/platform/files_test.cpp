// Reading a file a user names: a regular file up to the limit is read whole; anything else is
// refused without being read, so that a pipe cannot block the reader and a device or a huge file
// cannot exhaust its memory.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/shell/test_folder.h"

using platform::ReadRefusal;

namespace {

class ReadRegularFileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return FFolder.File(name); }
  std::string Write(const std::string& name, const std::string& content) const {
    WriteWholeFile(Path(name), content);
    return Path(name);
  }

  TTestFolder FFolder;
};

TEST_F(ReadRegularFileTest, ReadsRegularFilesUpToTheLimit) {
  const std::string content = std::string(100000, 'x') + "\nend";
  std::string text = "old";
  EXPECT_EQ(platform::ReadRegularFile(Write("exact.txt", content), content.size(), text), ReadRefusal::None);
  EXPECT_EQ(text, content);
  EXPECT_EQ(platform::ReadRegularFile(Write("empty.txt", ""), 10, text), ReadRefusal::None);
  EXPECT_EQ(text, "");
  // One byte over the limit.
  text = "old";
  EXPECT_EQ(platform::ReadRegularFile(Write("over.txt", content), content.size() - 1, text), ReadRefusal::TooLarge);
  EXPECT_EQ(text, "");
}

TEST_F(ReadRegularFileTest, RefusesWhatIsNoRegularFile) {
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  std::filesystem::create_directories(Path("folder"));
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = Path("socket");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const struct {
    std::string path;
    ReadRefusal refusal;
  } cases[] = {
      {Path("none.txt"), ReadRefusal::Missing},
      {Path("none/inside.txt"), ReadRefusal::Missing},
      {Write("file.txt", "x") + "/inside.txt", ReadRefusal::Missing},
      {Path("folder"), ReadRefusal::Directory},
      {Path("pipe"), ReadRefusal::NotRegular},  // opening it would wait for a writer
      {socketPath, ReadRefusal::NotRegular},
      {"/dev/zero", ReadRefusal::NotRegular},  // reading it would never end
      {"/dev/null", ReadRefusal::NotRegular},
  };
  for (const auto& c : cases) {
    std::string text = "old";
    EXPECT_EQ(platform::ReadRegularFile(c.path, 1 << 20, text), c.refusal) << c.path;
    EXPECT_EQ(text, "") << c.path;
  }
  close(listener);
}

// A name the system cannot look up at all is no missing file: it cannot be read.
TEST_F(ReadRegularFileTest, RefusesANameThatCannotBeLookedUp) {
  std::string text = "old";
  EXPECT_EQ(platform::ReadRegularFile(Path(std::string(5000, 'a')), 100, text), ReadRefusal::Unreadable);
  EXPECT_EQ(text, "");
}

}  // namespace
