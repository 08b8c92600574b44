#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QShowEvent;

namespace scanner {

class TranscodeWindowHost;

// "Video Transcoding": the re-encoding of the open video file with a chosen codec. Its controls
// go to the host; the main window sets its labels, bar and button caption as the re-encoding
// runs.
class TvtrTranscodeVideoForm : public QDialog {
    Q_OBJECT
public:
    explicit TvtrTranscodeVideoForm(QWidget* parent = nullptr);

    // Null: the controls do nothing.
    void SetHost(TranscodeWindowHost* host) { m_host = host; }
    // A "Set at" label: an empty text empties and hides it.
    static void SetFrameLabel(QLabel& label, const QString& text);

    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
    QComboBox* ComboBox1 = nullptr; // "Codec List"
    QCheckBox* CheckBox1 = nullptr; // "Use Codec"
    QPushButton* Button1 = nullptr; // "Settings"
    QPushButton *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr, *Button5 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr; // the "Set at" labels
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button6 = nullptr; // "Close"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Connect(QPushButton* button, void (TranscodeWindowHost::*handler)());

    TranscodeWindowHost* m_host = nullptr;
};

} // namespace scanner
