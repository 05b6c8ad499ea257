/*
 * Checks how TDIniFile reads, changes and writes a configuration file. The constructor reads the
 * file into memory, the Read and Write methods work on that copy, and Save or the destructor
 * writes it back only when something has changed. Inner blocks in the tests end the life of one
 * object, so that its destructor has run before the file is examined or opened again. Every file
 * lives in a TTestFolder of its own test.
 */
#include "shell/ini_file.h"

#include <gtest/gtest.h>

#include "support/file_statistics.h"
#include "tests/shell/test_folder.h"

TEST(IniFile, ReadsSectionsKeysAndNumbers) {
  TTestFolder folder;
  const std::string name = folder.File("read.ini");
  // One text covers the forms a reader has to accept: a byte order mark, CRLF and LF line ends, a
  // blank line, a section without its closing bracket, and blanks around a key and its value.
  WriteWholeFile(name,
                 "\xEF\xBB\xBF"
                 "ignored=before any section\r\n"
                 "[First]\r\n"
                 "Name=Some value=with equals\r\n"
                 "\r\n"
                 "Count=1,234,567\r\n"
                 "Negative=-42\r\n"
                 "Plus=+7\r\n"
                 "Bad=12abc\r\n"
                 "Empty=\r\n"
                 "[Second\n"
                 " Spaced = 5 \n");
  const auto before = GlobalFileStatistics.Get();
  TDIniFile file(name);
  EXPECT_TRUE(file.FileExists());
  // The constructor reads the file exactly once; the lookups below are answered from memory.
  EXPECT_EQ(GlobalFileStatistics.Get().ReadCount, before.ReadCount + 1);
  EXPECT_GT(GlobalFileStatistics.Get().ReadBytes, before.ReadBytes);

  EXPECT_TRUE(file.SectionExists("first"));
  EXPECT_TRUE(file.SectionExists("Second"));  // missing "]" tolerated
  // A key that stands before the first section belongs to none, so it does not slip into the
  // section that follows.
  EXPECT_FALSE(file.ValueExists("First", "ignored"));
  EXPECT_EQ(file.ReadString("First", "Name", "?"), "Some value=with equals");
  EXPECT_EQ(file.ReadString("FIRST", "name", "?"), "Some value=with equals");
  EXPECT_EQ(file.ReadString("First", "Missing", "default"), "default");
  // A key that is present but empty gives its empty text. The default is only for a missing key,
  // or for a number that cannot be read, as the integer read of the same key shows below.
  EXPECT_EQ(file.ReadString("First", "Empty", "default"), "");
  EXPECT_EQ(file.ReadInteger("First", "Count", 0), 1234567);
  EXPECT_EQ(file.ReadInteger("First", "Negative", 0), -42);
  // A negative number does not fit an unsigned value, so the default 9 comes back instead of a
  // wrapped result.
  EXPECT_EQ(file.ReadUInt64("First", "Negative", 9), 9u);
  EXPECT_EQ(file.ReadInteger("First", "Plus", 0), 7);
  EXPECT_EQ(file.ReadInteger("First", "Bad", -1), -1);
  EXPECT_EQ(file.ReadInteger("First", "Empty", -1), -1);
  EXPECT_EQ(file.ReadInteger("Second", "Spaced", 0), 5);
  // Keys come back in file order and in the spelling of the file.
  EXPECT_EQ(file.ReadSection("First"), (std::vector<std::string>{"Name", "Count", "Negative", "Plus", "Bad", "Empty"}));
  EXPECT_FALSE(file.Changed());
}

TEST(IniFile, NumberTexts) {
  // The second text is 2^64 - 1, the largest unsigned value, with its grouping commas; the third
  // is one more and must be refused rather than wrap to 0.
  const std::pair<const char*, bool> cases[] = {{"0", true},
                                                {"18,446,744,073,709,551,615", true},
                                                {"18446744073709551616", false},
                                                {"", false},
                                                {"-", false},
                                                {"1 2", false},
                                                {"0x10", false}};
  for (const auto& [text, valid] : cases) {
    std::uint64_t value = 0;
    EXPECT_EQ(ParseConfigurationNumber(text, value), valid) << text;
  }
  std::int64_t signedValue = 0;
  // The lowest signed value has no positive counterpart in 64 bits, so a parser that reads the
  // digits as a signed number and then negates them would fail here.
  EXPECT_TRUE(ParseConfigurationNumber("-9,223,372,036,854,775,808", signedValue));
  EXPECT_EQ(signedValue, INT64_MIN);
}

TEST(IniFile, MissingFileIsEmptyAndWrittenOnlyWhenChanged) {
  TTestFolder folder;
  const std::string name = folder.File("sub/folder/new.ini");
  {
    TDIniFile file(name);
    EXPECT_FALSE(file.FileExists());
    EXPECT_FALSE(file.SectionExists("Any"));
    // Removing something that does not exist is no change, so it must not cause a write.
    file.EraseSection("Any");
    file.DeleteKey("Any", "Key");
    EXPECT_FALSE(file.Changed());
  }
  EXPECT_FALSE(std::filesystem::exists(name)) << "an unchanged file is not written";

  {
    TDIniFile file(name);
    file.WriteString("Options", "Name", "Quorlin");
    file.WriteInteger("Options", "Size", -5);
    file.WriteUInt64("Statistics", "RunCount", 18446744073709551615ULL);
    EXPECT_TRUE(file.Changed());
    const auto before = GlobalFileStatistics.Get();
    // Save also creates the folders sub/folder, which do not exist yet. It clears the change mark,
    // so the destructor has nothing left to write.
    EXPECT_TRUE(file.Save());
    EXPECT_EQ(GlobalFileStatistics.Get().WriteCount, before.WriteCount + 1);
    EXPECT_TRUE(file.FileExists());
    EXPECT_FALSE(file.Changed());
  }
  // Sections and keys keep the order in which they were added, with a blank line between sections
  // and none after the last.
  EXPECT_EQ(ReadWholeFile(name), "[Options]\nName=Quorlin\nSize=-5\n\n[Statistics]\nRunCount=18446744073709551615\n");

  // Writing the same values again changes nothing; the file is not rewritten.
  std::filesystem::last_write_time(name, std::filesystem::file_time_type{});
  {
    TDIniFile file(name);
    file.WriteString("options", "name", "Quorlin");
    file.WriteInteger("Options", "Size", -5);
    EXPECT_FALSE(file.Changed());
  }
  // The time was set to the start of the file clock before the block, so any write by the
  // destructor would have replaced it.
  EXPECT_EQ(std::filesystem::last_write_time(name), std::filesystem::file_time_type{});
}

TEST(IniFile, EraseAndRewriteRoundTrip) {
  TTestFolder folder;
  const std::string name = folder.File("round.ini");
  WriteWholeFile(name, "[Keep]\nA=1\nB=2\n[Drop]\nC=3\n");
  {
    TDIniFile file(name);
    file.EraseSection("drop");
    file.DeleteKey("Keep", "A");
    file.WriteString("Keep", "B", "two");
    file.WriteString("Added", "D", "4");
    // Written as it stands, this value would create a section and a key when read back. Each line
    // break character becomes one blank, so the "\r\n" leaves two.
    file.WriteString("Added", "Text", "line\n[Injected]\r\nX=1");
  }
  // The first object has saved in its destructor, so this one reads the result from disk.
  TDIniFile file(name);
  EXPECT_FALSE(file.SectionExists("Drop"));
  EXPECT_FALSE(file.ValueExists("Keep", "A"));
  EXPECT_EQ(file.ReadString("Keep", "B", ""), "two");
  EXPECT_EQ(file.ReadInteger("Added", "D", 0), 4);
  // A value with line breaks stays one line.
  EXPECT_EQ(file.ReadString("Added", "Text", ""), "line [Injected]  X=1");
  EXPECT_FALSE(file.SectionExists("Injected"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(name).parent_path()), {}), 1)
      << "no temporary file is left behind";
}

TEST(IniFile, UnwritableFileReportsAndKeepsData) {
  TTestFolder folder;
  // A regular file where the folder should be: no folder can be made, whoever runs the test.
  WriteWholeFile(folder.File("blocker"), "not a folder");
  const std::string name = folder.File("blocker/Quorlin.ini");
  // The output is declared outside the block, because it must still be there when the destructor
  // of the file reports its failure.
  TRecordingOutput output;
  {
    TDIniFile file(name);
    file.WriteString("Statistics", "RunCount", "3");
    EXPECT_FALSE(file.Save());
    ASSERT_EQ(output.Messages.size(), 1u);
    EXPECT_EQ(output.Messages[0].first, TMessageLevel::mlError);
    EXPECT_EQ(output.Messages[0].second, "Configuration file \"" + name + "\" could not be written.");
    // Nothing is lost: the values stay in memory and the file stays marked for writing.
    EXPECT_TRUE(file.Changed());
    EXPECT_EQ(file.ReadInteger("Statistics", "RunCount", 0), 3);
  }
  // The destructor tries once more, reports again and does not throw.
  EXPECT_EQ(output.Messages.size(), 2u);
  // The failed attempts leave the file that stands in the way untouched.
  EXPECT_EQ(ReadWholeFile(folder.File("blocker")), "not a folder");
}

TEST(IniFile, UnreadableFileIsEmpty) {
  TTestFolder folder;
  // The path exists but is a folder, so existence alone is not enough for FileExists.
  std::filesystem::create_directories(folder.File("folder.ini"));
  TDIniFile file(folder.File("folder.ini"));
  EXPECT_FALSE(file.FileExists());
  EXPECT_FALSE(file.SectionExists("Statistics"));
}
