#pragma once

#include <QDialog>

namespace scanner {

// "Video Transcoding": the re-encoding of the open video file with a chosen codec. Created once at
// start-up with its caption and client size (388 x 224); its controls come with the commands that
// use it.
class TvtrTranscodeVideoForm : public QDialog {
    Q_OBJECT
public:
    explicit TvtrTranscodeVideoForm(QWidget* parent = nullptr);
};

} // namespace scanner
