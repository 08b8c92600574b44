#pragma once

#include "common/MessageSink.h"
#include "common/qt/AboutWindow.h"

class QWidget;

namespace viewer {

class UrlOpener;

using common::ShowSystemError;

// The viewer's about window: the product picture with the product name, the version line and two
// links (the distributor's and the maker's web pages). A click anywhere else closes it.
class TmsrAboutForm : public common::AboutWindow {
    Q_OBJECT
public:
    TmsrAboutForm(common::MessageSink& messages, UrlOpener& urls, QWidget* parent = nullptr);

    void FormCreate();
    void FormShow() override;
    void PrepareAboutBox();
};

} // namespace viewer
