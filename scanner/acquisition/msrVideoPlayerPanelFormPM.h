#pragma once

#include <QDialog>

namespace scanner {

// "Video Player Panel": the player's tool window: open, play and close a video file, its frame
// slider and transcoding. Created once at start-up with its caption and client size (402 x 101);
// its controls come with the commands that use it.
class TmsrVideoPlayerPanelForm : public QDialog {
    Q_OBJECT
public:
    explicit TmsrVideoPlayerPanelForm(QWidget* parent = nullptr);
};

} // namespace scanner
