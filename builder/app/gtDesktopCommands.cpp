/*
 * Thin builder wrappers over the suite's shared desktop commands. Each one passes the desktop and
 * message services out of BuilderServices to a shared routine, together with the builder's own
 * folder, prompt or wording, and returns that routine's result. AskToClose is the only one that
 * decides here: it runs the unsaved-model prompt before the plain close question.
 */
#include "builder/app/gtDesktopCommands.h"

#include "builder/commands/BuilderCore.h"
#include "common/MessageSink.h"
#include "common/qt/QtConvert.h"

using namespace common;

namespace builder {

void OpenBuilderDocument(const BuilderServices& services, const std::string& dataRoot,
                         const char* pdfName, const char* textName, const char* failureText,
                         const FailureReport& showFailure)
{
    // The folder path is built by plain string concatenation, so `dataRoot` has to end in a
    // separator for "documents/" to land inside it.
    shared::OpenDocumentOrText(*services.desktop, *services.messages, dataRoot + "documents/",
                               pdfName, textName, failureText, showFailure);
}

void OpenBuilderWebPage(const BuilderServices& services, const std::string& url)
{
    shared::OpenUrlOrReport(*services.desktop, *services.messages, url);
}

void StartRenovexProgram(const BuilderServices& services, const std::string& programFolder,
                         const FailureReport& showFailure)
{
    shared::StartRenovex(*services.desktop, *services.messages, programFolder, showFailure);
}

PriorityChange ChangePriority(const BuilderServices& services, ProcessPriority current,
                              ProcessPriority wanted)
{
    // The text is the confirmation the shared routine shows before it asks the system for real
    // time.
    return shared::ChangePriority(*services.messages, *services.desktop,
                                  "Setting Application to Real Time may Influence Responsivness "
                                  "of other Applications. Continue?",
                                  current, wanted);
}

CloseDecision AskToClose(MessageSink& messages, bool unsavedModel)
{
    if (unsavedModel) {
        // Each of the three answers to the save prompt maps straight to a decision and returns, so
        // the yes/no close question is not asked after any of them.
        switch (AskToSaveModel(messages)) {
        case UnsavedModelChoice::SaveFirst:
            return CloseDecision::SaveFirst;
        case UnsavedModelChoice::LetGo:
            return CloseDecision::Close;
        case UnsavedModelChoice::Keep:
            return CloseDecision::Stay;
        }
    }
    const bool yes = messages.AskYesNo(" Close Harbelt Pelmora 3D Builder?") == MessageAnswer::Yes;
    return yes ? CloseDecision::Close : CloseDecision::Stay;
}

} // namespace builder
