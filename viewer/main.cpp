// Kestrune, the frame orbit viewer: shows a folder of numbered JPEG scan frames as a turnable
// picture of the object.
#include <QApplication>

#include "common/qt/QtMessageSink.h"
#include "platform/system/StaleTemporaries.h"
#include "viewer/docDocumentsFormPM.h"
#include "viewer/kstMainFormPM.h"
#include "viewer/kstViewerServices.h"
#include "viewer/msrAboutFormPM.h"
#include "viewer/ppbProcessProgressBarFormPM.h"

using namespace common;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrune");
    // What a program killed in the middle of a write left goes; the viewer's own exports record
    // their temporary names from now on.
    const std::string unrecorded =
        platform::UnrecordedWritesNotice(platform::TakeOverUnfinishedWrites({}));

    QtMessageSink messages;
    viewer::QtViewerDialogs dialogs;
    viewer::ThreadSleeper sleeper;
    viewer::DesktopUrlOpener urls;
    viewer::ViewerServices services;
    services.messages = &messages;
    services.dialogs = &dialogs;
    services.sleeper = &sleeper;
    services.urls = &urls;

    // The windows are created once, in this order, and live until the program ends.
    viewer::TkstMainForm kstMainForm(services);
    viewer::TppbProcessProgressBarForm ppbProcessProgressBarForm;
    viewer::TmsrAboutForm msrAboutForm(messages, urls);
    viewer::TdocDocumentsForm docDocumentsForm;
    kstMainForm.SetCompanionWindows(&ppbProcessProgressBarForm, &msrAboutForm, &docDocumentsForm);
    if (!unrecorded.empty())
        kstMainForm.ShowStartNotice(unrecorded);

    kstMainForm.show();
    return QApplication::exec();
}
