// The tools' output files: nothing at the name until the file is whole, no temporary left behind
// by a failure or a signal, and never a link, a pipe, a device or a folder replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "tests/program_test.h"
#include "tools/command_line.h"
#include "tools/output_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class OutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    FFolder = fs::temp_directory_path() /
              ("quorlin-" + std::string(info->name()) + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(FFolder);
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(FFolder, error);
  }
  std::string Path(const std::string& name) const { return (FFolder / name).string(); }
  void Put(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  std::string Text(const std::string& name) const { return ObsahSouboru(Path(name)); }
  std::vector<std::string> Names() const { return JmenaVeSlozce(FFolder); }

  fs::path FFolder;
};

using OutputFileDeathTest = OutputFile;

// The reason an output is refused, or "" when it is accepted.
std::string Refusal(const std::string& target) {
  try {
    tools::TOutputFile output(target);
    return "";
  } catch (const tools::EBadInput& error) {
    return error.what();
  }
}

// The child of a death test waits here for the signal that ends it, a minute at most.
[[noreturn]] void AwaitTheEnd() {
  std::promise<void> never;
  never.get_future().wait_for(60s);
  std::_Exit(0);
}

TEST_F(OutputFile, AppearsWholeOnlyWhenCommitted) {
  Put("book.dat", "old");
  fs::permissions(Path("book.dat"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  for (const char* name : {"book.dat", "new.dat"}) {
    tools::TOutputFile output(Path(name));
    output.Write("new ");
    std::fprintf(output.File(), "%d", 42);
    // Meanwhile the name holds what it held, and the bytes wait beside it.
    const std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 2u) << name;
    const auto temporary = std::find_if(names.begin(), names.end(), [&](const std::string& entry) {
      return entry.rfind(std::string(name) + ".", 0) == 0 && entry.size() > 5 &&
             entry.compare(entry.size() - 5, 5, ".part") == 0;
    });
    EXPECT_NE(temporary, names.end()) << name;
    EXPECT_EQ(fs::exists(Path(name)), std::string(name) == "book.dat");
    output.Commit();
    EXPECT_EQ(Text(name), "new 42");
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"book.dat", "new.dat"}));
  // A file replaced keeps its permissions.
  EXPECT_EQ(fs::status(Path("book.dat")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// An output not committed, as when the tool fails half-way, leaves the name as it was.
TEST_F(OutputFile, AFailedRunLeavesTheNameAsItWas) {
  Put("book.dat", "old");
  EXPECT_THROW(
      {
        tools::TOutputFile replaced(Path("book.dat"));
        tools::TOutputFile created(Path("new.dat"));
        replaced.Write("half");
        created.Write("half");
        throw std::runtime_error("missing input");
      },
      std::runtime_error);
  EXPECT_EQ(Names(), std::vector<std::string>{"book.dat"});
  EXPECT_EQ(Text("book.dat"), "old");
}

TEST_F(OutputFile, RefusesWhatIsNotARegularFile) {
  Put("real.dat", "real");
  fs::create_symlink("real.dat", Path("link.dat"));
  fs::create_symlink("nowhere.dat", Path("dangling.dat"));
  ASSERT_EQ(::mkfifo(Path("pipe.dat").c_str(), 0644), 0);
  fs::create_directory(Path("folder.dat"));
  // A device node of our own, where the system lets us make one (as root): /dev/null's numbers.
  const bool device = ::mknod(Path("device.dat").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const std::vector<std::string> before = Names();

  const struct {
    std::string name;
    std::string reason;
  } cases[] = {
      {"link.dat", "it is a symbolic link (to 'real.dat'), not a regular file"},
      {"dangling.dat", "it is a symbolic link (to 'nowhere.dat'), not a regular file"},
      {"pipe.dat", "it is a named pipe, not a regular file"},
      {"folder.dat", "it is a folder, not a regular file"},
      {"device.dat", "it is a device, not a regular file"},
      {"no/such/folder.dat", "No such file or directory"},
      {"real.dat/inside.dat", "Not a directory"},
      {"no/such/folder/", "no file name"},
  };
  for (const auto& c : cases) {
    if (c.name == "device.dat" && !device) continue;
    EXPECT_EQ(Refusal(Path(c.name)), "cannot write '" + Path(c.name) + "': " + c.reason) << c.name;
  }
  EXPECT_EQ(Refusal(""), "cannot write '': no file name");
  // Every one of them as it was, and nothing beside them.
  EXPECT_EQ(Names(), before);
  EXPECT_EQ(Text("real.dat"), "real");
  EXPECT_EQ(fs::read_symlink(Path("link.dat")), "real.dat");
  EXPECT_EQ(fs::read_symlink(Path("dangling.dat")), "nowhere.dat");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(Path("pipe.dat"))));
  if (device) {
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status(Path("device.dat"))));
  }
}

// The name may change during a long run: it is looked at again before the rename.
TEST_F(OutputFile, LooksAtTheNameAgainWhenCommitting) {
  tools::TOutputFile output(Path("book.dat"));
  output.Write("new");
  ASSERT_EQ(::mkfifo(Path("book.dat").c_str(), 0644), 0);
  try {
    output.Commit();
    ADD_FAILURE() << "committed over a named pipe";
  } catch (const tools::EBadInput& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot write '" + Path("book.dat") + "': it is a named pipe, not a regular file");
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(Path("book.dat"))));
}

// A signal while the second of two files is written (the counts of a book): neither takes its
// name, both temporaries go, and the program ends as the signal ends it.
TEST_F(OutputFileDeathTest, ASignalRemovesTheTemporariesAndEndsTheProgram) {
  Put("book.dat", "old book");
  Put("book.dat.games", "old counts");
  EXPECT_EXIT(
      {
        const tools::TSignalCleanup cleanup;
        tools::TOutputFile book(Path("book.dat"));
        tools::TOutputFile counts(Path("book.dat.games"));
        book.Write("new book");
        counts.Write("new cou");
        ::kill(::getpid(), SIGTERM);
        AwaitTheEnd();
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(Names(), (std::vector<std::string>{"book.dat", "book.dat.games"}));
  EXPECT_EQ(Text("book.dat"), "old book");
  EXPECT_EQ(Text("book.dat.games"), "old counts");
}

// A signal that comes between the commits of two files that belong together waits until both
// have their names.
TEST_F(OutputFileDeathTest, CommitsHeldTogetherAreNotSplitByASignal) {
  Put("book.dat", "old book");
  Put("book.dat.games", "old counts");
  EXPECT_EXIT(
      {
        std::promise<void> seen;
        const tools::TSignalCleanup cleanup([&](platform::ConsoleEvent) {
          seen.set_value();
          return false;
        });
        tools::TOutputFile book(Path("book.dat"));
        tools::TOutputFile counts(Path("book.dat.games"));
        book.Write("new book");
        counts.Write("new counts");
        {
          const tools::TSignalHold hold;
          book.Commit();
          ::kill(::getpid(), SIGTERM);
          // The cleanup has the signal now and goes on to the temporaries.
          seen.get_future().wait();
          counts.Commit();
        }
        AwaitTheEnd();
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(Names(), (std::vector<std::string>{"book.dat", "book.dat.games"}));
  EXPECT_EQ(Text("book.dat"), "new book");
  EXPECT_EQ(Text("book.dat.games"), "new counts");
}

// A tool that takes the signal (a fit that ends in order on Ctrl+C) goes on and writes its file.
TEST_F(OutputFileDeathTest, ATakenSignalLetsTheToolFinish) {
  EXPECT_EXIT(
      {
        {
          std::promise<void> seen;
          const tools::TSignalCleanup cleanup([&](platform::ConsoleEvent event) {
            if (event == platform::ConsoleEvent::CtrlC) seen.set_value();
            return true;
          });
          tools::TOutputFile output(Path("weights.txt"));
          output.Write("fitted");
          ::kill(::getpid(), SIGINT);
          seen.get_future().wait();
          output.Commit();
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Names(), std::vector<std::string>{"weights.txt"});
  EXPECT_EQ(Text("weights.txt"), "fitted");
}

}  // namespace
