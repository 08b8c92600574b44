#pragma once

#include <filesystem>
#include <string>

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "builder/app/ctvCutTroughViewFormPM.h"
#include "builder/app/dmDistanceMeasurementFormPM.h"
#include "builder/app/dsDeleteSurfacesFormPM.h"
#include "builder/app/mmModelMetricsFormPM.h"
#include "builder/app/mrsModelRenderSettingsFormPM.h"
#include "tests/builder/app/BuilderHarness.h"

namespace builder {

// A builder with the measuring and view tool windows (Render Settings, Delete Surfaces, Model
// Metrics, Cut Through View, Distance Measurement) as its companions, made in the order of the
// program's start-up. The windows are children of the main window, which frees them.
class ViewToolWindows : public ::testing::Test {
public:
    void SetUp() override
    {
        h.Start();
        ASSERT_TRUE(h.Show());
    }

    // Makes the windows. Distance Measurement reads the "dm" file as it is made; a test that
    // prepares the file does so first.
    void CreateWindows()
    {
        renderSettings = new TmrsModelRenderSettingsForm(h.form->Core().State(), h.form.get());
        deleteSurfaces = new TdsDeleteSurfacesForm(h.form->Core().State(), *h.form, h.form.get());
        modelMetrics = new TmmModelMetricsForm(h.form->Core().State(), *h.form, h.form.get());
        cutThrough = new TctvCutThroughViewForm(h.form->Core().State(), *h.form, h.form.get());
        distance = new TdmDistanceMeasurementForm(h.form->Core().State(), *h.form, h.messages,
                                                  h.form.get());
        BuilderWindows windows;
        windows.displayPreferences = h.dp.get();
        windows.progress = h.progress.get();
        windows.about = h.about.get();
        windows.renderSettings = renderSettings;
        windows.deleteSurfaces = deleteSurfaces;
        windows.modelMetrics = modelMetrics;
        windows.cutThroughView = cutThrough;
        windows.distanceMeasurement = distance;
        h.form->SetCompanionWindows(windows);
    }

    // Builds the model of the sample scan through File > Open Scan.
    void OpenScan()
    {
        h.dialogs.answers.push_back(h.CopyOfSampleScan("scan" + std::to_string(scans++) + ".rsd"));
        Child<QAction>(*h.form, "OpenScan1")->trigger();
        ASSERT_TRUE(h.form->Core().State().ModelLoaded);
    }

    std::filesystem::path DistanceFile() const
    {
        return h.temp.Path() / "Pelmora3DScanner" / "settings" / "dm";
    }

    std::string Panel(int panel) const { return h.form->PanelText(panel).toStdString(); }

    // Picks `index` in `list` as the user does: the list's handler runs.
    static void Choose(QComboBox* list, int index)
    {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    // Types `text` into `edit` key by key; '\b' is the backspace key.
    static void Type(QLineEdit* edit, const QString& text)
    {
        for (const QChar c : text) {
            const int key = c == u'\b'     ? static_cast<int>(Qt::Key_Backspace)
                            : c.isLetter() ? static_cast<int>(c.toUpper().unicode())
                                           : static_cast<int>(c.unicode());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &release);
        }
    }

    BuilderHarness h;
    TmrsModelRenderSettingsForm* renderSettings = nullptr;
    TdsDeleteSurfacesForm* deleteSurfaces = nullptr;
    TmmModelMetricsForm* modelMetrics = nullptr;
    TctvCutThroughViewForm* cutThrough = nullptr;
    TdmDistanceMeasurementForm* distance = nullptr;
    int scans = 0;
};

// Two isolation limit sets are the same.
inline bool SameLimits(const IsolationLimits& a, const IsolationLimits& b)
{
    return a.IsolateTop == b.IsolateTop && a.IsolateBottom == b.IsolateBottom &&
           a.IsolateRight == b.IsolateRight && a.IsolateLeft == b.IsolateLeft &&
           a.IsolateFront == b.IsolateFront && a.IsolateBack == b.IsolateBack;
}

} // namespace builder
