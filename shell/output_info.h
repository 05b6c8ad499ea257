// The common output: how the framework reports messages by level, shows tables and asks
// confirmations, whatever the front end is; and the global message routines that write each
// message to the log and to the common output.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "support/exceptions.h"
#include "support/table.h"

enum class TMessageLevel : std::uint8_t {
  mlConfirmation,
  mlDebug,
  mlInformation,
  mlWarning,
  mlError,
  mlFatalError,
  mlNone
};

// "Confirmation", "Debug", "Information", "Warning", "Error", "Fatal Error", "None".
const char* MessageLevelName(TMessageLevel level) noexcept;

// Dialogue buttons; the bit number is the value.
enum class TDlgBtn : std::uint8_t {
  mbOK,
  mbYes,
  mbYesToAll,
  mbRetry,
  mbIgnore,
  mbAbort,
  mbDelete,
  mbDeleteAll,
  mbNo,
  mbNoToAll,
  mbCancel,
  mbAll,
  mbHelp,
  mbClose
};
using TDlgButtons = std::uint16_t;
constexpr TDlgButtons ButtonBit(TDlgBtn button) {
  return static_cast<TDlgButtons>(1u << static_cast<unsigned>(button));
}
// The caption shown for a button, without the accelerator mark.
std::string ButtonCaption(TDlgBtn button);

class IOutputInfo {
 public:
  virtual ~IOutputInfo() = default;
  virtual void AddCaption(const std::string& caption) = 0;
  virtual void AddMessage(const std::string& message, TMessageLevel level) = 0;
  virtual void AddFatalError(const std::string& message) { AddMessage(message, TMessageLevel::mlFatalError); }
  virtual void AddError(const std::string& message) { AddMessage(message, TMessageLevel::mlError); }
  virtual void AddWarning(const std::string& message) { AddMessage(message, TMessageLevel::mlWarning); }
  virtual void AddInfo(const std::string& message) { AddMessage(message, TMessageLevel::mlInformation); }
  virtual void AddDebug(const std::string& message) { AddMessage(message, TMessageLevel::mlDebug); }
  virtual void AddTable(const TTable& table) = 0;
  virtual TDlgBtn Confirmation(const std::string& message, TDlgButtons buttons) = 0;
  bool ConfirmationYesNo(const std::string& message) {
    return Confirmation(message, ButtonBit(TDlgBtn::mbYes) | ButtonBit(TDlgBtn::mbNo)) == TDlgBtn::mbYes;
  }
  bool ConfirmationRetryIgnore(const std::string& message) {
    return Confirmation(message, ButtonBit(TDlgBtn::mbRetry) | ButtonBit(TDlgBtn::mbIgnore)) == TDlgBtn::mbRetry;
  }
};

// The current common output; null until the console application sets it. Set and cleared on the
// main thread while no other thread reports; read from any thread.
extern IOutputInfo* CommonOutput;

// Each routine is safe before CommonOutput or the log exist (the message is then only logged,
// or dropped).
void CommonMessage(TMessageLevel level, const std::string& text);
void CommonInfo(const std::string& text);
void CommonWarning(const std::string& text);
void CommonError(const std::string& text);
// Shows the message chain of an exception at fatal level; nothing for EAbort.
void CommonException(const std::exception& exception);
TDlgBtn CommonConfirmation(const std::string& text, TDlgButtons buttons);
bool CommonErrorRetry(const std::string& text);
