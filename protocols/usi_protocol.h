// USI, the shogi interfaces' variant of UCI. It differs only in wording: option names without
// blanks ("OwnBook") or in USI's own words ("USI_Hash", "USI_Ponder"), "usiok" ending the
// identification block, "usinewgame", and mate scores counted in plies. Everything else,
// "position" and "go" included, is UCI's.
#pragma once
#include <memory>
#include <string>

#include "protocols/uci_protocol.h"

// Mate scores in plies: "mate 1" for 32766, "mate 2" for 32765, "mate -3" for -32764.
std::string UsiScoreToStr(std::int16_t score, TScoreBound bound);

class TUSIEngineOutput : public TUCIEngineOutput {
 public:
  std::string ScoreToStr(std::int16_t score, TScoreBound bound) override { return UsiScoreToStr(score, bound); }
};

class TUSIProtocol : public TUCIProtocol {
 public:
  TUSIProtocol() { InitializationReply = "usiok"; }
  // Gives every option its USI name (they stay so for the rest of the run) and takes the Chess960
  // switch out of the table, then the UCI initialisation; the new-game command becomes
  // "usinewgame".
  void Initialize() override;
};

// "usi": the USI output and protocol, then the variant "shogi" when one is registered.
class TUSICommand : public TProtocolCommand {
 public:
  TUSICommand();
  void ExecuteNoParam() override;
};
