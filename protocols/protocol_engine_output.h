// The layers every protocol output shares.
//
//   TLoggedEngineOutput    mirrors each output block into the debug log ("–>: " + the block)
//   TProtocolEngineOutput  the output lock, and coloured console writing versus whole lines
//                          collected for a pipe and flushed once per block
//
// A block is StartWrite, any number of Write and WriteLine, StopWrite. The lock is re-entrant and
// held for the whole block, so lines of the command, search and timer threads never interleave
// and a block may open another (ShowBestMove writes the node line first).
#pragma once
#include <mutex>
#include <string>

#include "engine/analysis_info.h"
#include "engine/engine_output.h"
#include "shell/console_theme.h"

class TLoggedEngineOutput : public TEngineOutput {
 public:
  void StartWrite() override {}
  void StopWrite() override;
  void Write(const std::string& text, TTextType textType) override;
  void WriteLine(const std::string& text, TTextType textType) override;

 private:
  std::string FText;  // the block so far, collected only while the log takes debug entries
};

class TProtocolEngineOutput : public TLoggedEngineOutput {
 public:
  void StartWrite() override;
  void StopWrite() override;
  void Write(const std::string& text, TTextType textType) override;
  void WriteLine(const std::string& text, TTextType textType) override;

  void SetAnalysisInfo(TAnalysisInfo* info) noexcept { FAnalysisInfo = info; }
  TAnalysisInfo* AnalysisInfo() const noexcept { return FAnalysisInfo; }

  // The console colour of a text type.
  static TColorAttribute ColorOf(TTextType textType);

 protected:
  // One block holding one line.
  void WriteBlockLine(const std::string& text, TTextType textType);
  // The block lock itself, for a decision that must be taken together with the block it writes
  // (re-entrant: the block may then be opened while it is held).
  std::recursive_mutex& OutputLock() noexcept { return FCriticalSection; }

  TAnalysisInfo* FAnalysisInfo = nullptr;

 private:
  std::recursive_mutex FCriticalSection;
  std::string FText;  // the pipe buffer: text since the last line end
};

// The score as UCI writes it: "cp N", "mate N" (moves, plies rounded up), "+inf", "–inf" (en
// dash), "none", and " lowerbound" or " upperbound" after it.
std::string UciScoreToStr(std::int16_t score, TScoreBound bound);
// Whether the score is centipawns or a mate, the only scores a UCI interface reads: not "no
// score" and not an infinity.
constexpr bool IsCentipawnOrMate(std::int16_t score) noexcept { return score > -32767 && score < 32767; }
