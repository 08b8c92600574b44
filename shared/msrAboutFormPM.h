#pragma once

#include <string>

#include "common/MessageSink.h"
#include "common/Status.h"
#include "common/qt/AboutWindow.h"

class QWidget;

namespace shared {

using common::OpenWebPage;
using common::ShowSystemError;

// The about window of the builder and the scanner: the product picture "AboutVireloPM.jpg" from
// the program's folder with the product name, the version line, the edition and two links (the
// distributor's and the maker's web pages). A click anywhere else closes it.
class TmsrAboutForm : public common::AboutWindow {
    Q_OBJECT
public:
    // `productName` is the builder's or the scanner's name line; with `centreOnParent` the
    // window opens centred on `parent` (the builder), else on the desktop (the scanner).
    // `programFolder` holds the picture (with a trailing separator).
    TmsrAboutForm(const QString& productName, bool centreOnParent, const std::string& programFolder,
                  common::MessageSink& messages, OpenWebPage openWebPage,
                  QWidget* parent = nullptr);

    void FormCreate();
    void FormShow() override;
    // Lays out the picture and texts; fails (after placing the texts) when the picture cannot
    // be read.
    common::Status PrepareAboutBox();

private:
    void Centre();

    bool m_centreOnParent;
    std::string m_programFolder;
};

} // namespace shared
