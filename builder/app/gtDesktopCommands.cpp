#include "builder/app/gtDesktopCommands.h"

#include <filesystem>
#include <stdexcept>

#include "common/MessageSink.h"
#include "common/qt/QtConvert.h"
#include "shared/msrAboutFormPM.h"

using namespace common;

namespace builder {

void OpenBuilderDocument(const BuilderServices& services, const std::string& dataRoot,
                         const char* pdfName, const char* textName, const char* failureText,
                         const FailureReport& showFailure)
{
    try {
        const std::filesystem::path folder = dataRoot + "documents/";
        Status opened = Status::Fail("");
        if (pdfName != nullptr)
            opened = services.desktop->OpenDocument(folder / pdfName);
        if (!opened.ok)
            opened = services.desktop->OpenDocument(folder / textName);
        if (!opened.ok)
            shared::ShowSystemError(*services.messages, opened.message);
    } catch (const std::exception& e) {
        if (failureText == nullptr)
            throw;
        showFailure(failureText, e.what());
    }
}

void OpenBuilderWebPage(const BuilderServices& services, const std::string& url)
{
    if (Status opened = services.desktop->OpenUrl(url); !opened.ok)
        shared::ShowSystemError(*services.messages, opened.message);
}

void StartRenovexProgram(const BuilderServices& services, const std::string& programFolder,
                         const FailureReport& showFailure)
{
    try {
        const Status started = services.desktop->StartProgram(programFolder + "Renovex");
        if (!started.ok)
            shared::ShowSystemError(*services.messages, started.message);
    } catch (const std::exception& e) {
        showFailure("Renovex Could Not Be Started", e.what());
    }
}

PriorityChange ChangePriority(const BuilderServices& services, ProcessPriority current,
                              ProcessPriority wanted)
{
    PriorityChange change;
    change.inForce = current;
    if (wanted == ProcessPriority::RealTime &&
        services.messages->AskYesNo("Setting Application to Real Time may Influence Responsivness "
                                    "of other Applications. Continue?") != MessageAnswer::Yes)
        return change;
    change.tried = true;
    const Status set = services.desktop->SetPriority(wanted);
    if (!set.ok) {
        // Linux lets ordinary users only lower their priority: say so, the old priority stays.
        change.refusal = ToQString(set.message);
        change.statusText = " Application Priority Not Changed: " + change.refusal;
        return change;
    }
    change.inForce = wanted;
    const char* texts[3] = {" Application Priority Set to Normal Processing",
                            " Application Priority Set to High Processing",
                            " Application Priority Set to Real Time Processing"};
    change.statusText = texts[static_cast<int>(wanted)];
    return change;
}

UnsavedModelChoice AskToSaveModel(MessageSink& messages)
{
    switch (messages.AskYesNoCancel("Save Model?")) {
    case MessageAnswer::Yes:
        return UnsavedModelChoice::SaveFirst;
    case MessageAnswer::No:
        return UnsavedModelChoice::LetGo;
    case MessageAnswer::Cancel:
        return UnsavedModelChoice::Keep;
    }
    return UnsavedModelChoice::Keep;
}

CloseDecision AskToClose(MessageSink& messages, bool unsavedModel)
{
    if (unsavedModel) {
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
