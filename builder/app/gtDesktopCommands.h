#pragma once

#include <functional>
#include <string>

#include <QString>

#include "builder/app/gtBuilderServicesPM.h"

namespace builder {

// The main window's commands that only ask the desktop: documents, web pages, the update checker,
// the process priority, and the question before the builder closes.

// Shows a failure: `reason` in the status bar, `boxText` in a box.
using shared::FailureReport;

// Opens a document of the data root's documents folder: `pdfName` when given and present, else
// `textName`. A refusal of the desktop shows its reason; an exception shows `failureText` through
// `showFailure`, or goes on to the caller when there is no such text.
void OpenBuilderDocument(const BuilderServices& services, const std::string& dataRoot,
                         const char* pdfName, const char* textName, const char* failureText,
                         const FailureReport& showFailure);

// Opens `url` in the browser; a refusal shows its reason.
void OpenBuilderWebPage(const BuilderServices& services, const std::string& url);

// Starts the update checker Renovex from the program folder.
void StartRenovexProgram(const BuilderServices& services, const std::string& programFolder,
                         const FailureReport& showFailure);

using shared::PriorityChange;

// Asks for real time first, then asks the system for `wanted`; `current` stays when the user
// declines or the system refuses.
PriorityChange ChangePriority(const BuilderServices& services, ProcessPriority current,
                              ProcessPriority wanted);

enum class CloseDecision { Close, Stay, SaveFirst };

// The close prompts: an unsaved model first offers saving (AskToSaveModel; saving keeps the
// builder open), then the builder asks whether to close.
CloseDecision AskToClose(common::MessageSink& messages, bool unsavedModel);

} // namespace builder
