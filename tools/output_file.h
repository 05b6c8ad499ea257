// The output files of the tools (a book and its counts, a table of weights): each appears whole
// or not at all, and never in place of something that is not a file.
//
//   tools::TSignalCleanup signals;              // first thing in the tool, before any thread
//   tools::TOutputFile book(name);              // refuses a link, a pipe, a device, a folder
//   book.Write(bytes);                          // or std::fprintf(book.File(), ...)
//   book.Commit();                              // now, and only now, the name holds the new file
//
// The bytes go to a temporary file in the target's folder, named after the target
// ("OUT.dat.1a2b3c.part"), so that the rename that puts it in place never crosses file systems.
// An output that is not committed (the tool failed, an exception left its scope) removes its
// temporary, and the target stays as it was: a failed run leaves neither a half nor an empty file.
// A signal (SIGINT, SIGQUIT, SIGTERM, SIGHUP) while a TSignalCleanup lives removes the temporaries
// of every output not committed yet and ends the program as the signal would have.
//
// A target that exists must be a regular file; it is replaced whole and keeps its permissions.
// A symbolic link given as the output is refused, not written through: the tools would otherwise
// replace a file elsewhere, one the user never named (the installed book, through a link kept
// beside the engine), and renaming over the link would leave the file it points to unchanged
// while the link became a copy. The message says where the link leads, so that the user may name
// that file if it is the one meant.
#pragma once
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/signals.h"

namespace tools {

class TOutputFile {
 public:
  // Checks the target and opens the temporary; tools::EBadInput ("cannot write 'OUT': ...") when
  // the target exists and is not a regular file, or when no file can be made in its folder.
  explicit TOutputFile(std::string target);
  // Removes the temporary unless committed.
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  const std::string& Target() const noexcept { return FTarget; }
  // The temporary, for writers that format with stdio; a failed write is found by Commit.
  std::FILE* File() const noexcept { return FFile; }
  // Appends the bytes; tools::EBadInput with the system's reason when they cannot be written (a
  // full disk).
  void Write(std::string_view bytes);
  // Flushes the temporary to the disk and renames it over the target, after checking again that
  // the target (which may have changed since the start) is missing or a regular file;
  // tools::EBadInput when any step fails, and the target is left as it was.
  void Commit();

 private:
  [[noreturn]] void Fail(const std::string& reason) const;

  std::string FTarget;
  std::string FTemporary;
  std::FILE* FFile = nullptr;
  bool FCommitted = false;
};

// Makes the console signals end the tool without leaving temporaries (see above) for as long as
// it lives. `take` is asked first, on the signal thread: a tool that ends its work in order on
// Ctrl+C (a fit that writes what it has) returns true to keep the program going; when there is no
// `take` or it returns false, the temporaries go and the program ends as the signal would end
// it. Create it before the tool starts threads: they inherit the blocked signals.
class TSignalCleanup {
 public:
  explicit TSignalCleanup(std::function<bool(platform::ConsoleEvent)> take = {});
  ~TSignalCleanup();
  TSignalCleanup(const TSignalCleanup&) = delete;
  TSignalCleanup& operator=(const TSignalCleanup&) = delete;
};

// While one lives, a signal does not end the program: the cleanup waits until it is gone. It
// wraps the commits of outputs that belong together (a book and the counts that name its hash),
// so that a signal comes before the first rename or after the last, never between them.
class TSignalHold {
 public:
  TSignalHold();
  ~TSignalHold();
  TSignalHold(const TSignalHold&) = delete;
  TSignalHold& operator=(const TSignalHold&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> FLock;
};

}  // namespace tools
