/*
 * Routes messages, exceptions and questions to two places: the log, and the output object in
 * CommonOutput when one is set. The info, warning, error and exception helpers all end in
 * CommonMessage, while the two asking functions log the text themselves because they need an
 * answer from the output. With CommonOutput null, messages reach only the log and questions get
 * the negative answer at once. Nothing here deletes the output object.
 */
#include <string>

#include "shell/log.h"
#include "shell/output_info.h"

IOutputInfo* CommonOutput = nullptr;

const char* MessageLevelName(TMessageLevel level) noexcept {
  switch (level) {
    case TMessageLevel::mlConfirmation: return "Confirmation";
    case TMessageLevel::mlDebug: return "Debug";
    case TMessageLevel::mlInformation: return "Information";
    case TMessageLevel::mlWarning: return "Warning";
    case TMessageLevel::mlError: return "Error";
    case TMessageLevel::mlFatalError: return "Fatal Error";
    case TMessageLevel::mlNone: return "None";
  }
  return "None";
}

// The button's numeric value is the index, so the captions must stay in the order of the
// enumerators. Console confirmations compare the typed answer with these texts.
std::string ButtonCaption(TDlgBtn button) {
  static const char* const captions[] = {"OK",         "Yes", "Yes to All", "Retry",  "Ignore", "Abort", "Delete",
                                         "Delete All", "No",  "No to All",  "Cancel", "All",    "Help",  "Close"};
  return captions[static_cast<unsigned>(button)];
}

void CommonMessage(TMessageLevel level, const std::string& text) {
  GlobalLog(text, level);
  if (CommonOutput != nullptr) CommonOutput->AddMessage(text, level);
}

void CommonInfo(const std::string& text) { CommonMessage(TMessageLevel::mlInformation, text); }
void CommonWarning(const std::string& text) { CommonMessage(TMessageLevel::mlWarning, text); }
void CommonError(const std::string& text) { CommonMessage(TMessageLevel::mlError, text); }

void CommonException(const std::exception& exception) {
  // An EAbort ends silently: neither the log nor the output hears of it.
  if (dynamic_cast<const EAbort*>(&exception) != nullptr) return;
  std::string text = exception.what();
  if (const auto* own = dynamic_cast<const Exception*>(&exception)) {
    // Each nested cause adds its own line, outermost first: "A" caused by "B" becomes "A\nB".
    // Other standard exceptions give only their what() text.
    for (const Exception* inner = own->InnerException(); inner != nullptr; inner = inner->InnerException())
      text += std::string("\n") + inner->what();
  }
  CommonMessage(TMessageLevel::mlFatalError, text);
}

TDlgBtn CommonConfirmation(const std::string& text, TDlgButtons buttons) {
  GlobalLog(text, TMessageLevel::mlConfirmation);  // only a logger that logs everything takes it
  if (CommonOutput == nullptr) return TDlgBtn::mbCancel;
  return CommonOutput->Confirmation(text, buttons);
}

bool CommonErrorRetry(const std::string& text) {
  GlobalLog(text, TMessageLevel::mlError);
  if (CommonOutput == nullptr) return false;
  CommonOutput->AddError(text);
  return CommonOutput->ConfirmationYesNo("Retry?");
}
