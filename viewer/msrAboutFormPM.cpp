#include "viewer/msrAboutFormPM.h"

#include <QLabel>
#include <QPixmap>

#include "viewer/kstViewerServices.h"
#include "viewer/kstWindowPlacement.h"

using namespace common;

// The picture is compiled into the viewer's static library; a static library's resources are
// only registered when something asks for them. Outside any namespace, as the macro declares the
// registration function where it stands.
static void InitialiseViewerResources()
{
    Q_INIT_RESOURCE(viewer);
}

namespace viewer {

namespace {

// The picture is shown shrunk; the edition is not shown.
AboutWindowLayout AboutLayout()
{
    AboutWindowLayout layout;
    layout.windowSize = QSize(517, 327);
    layout.panel = QRect(0, 0, 482, 282);
    layout.picture = QRect(1, 1, 480, 280);
    layout.taglineGap = 4;
    layout.productName = "Harbelt Kestrune";
    layout.name = QPoint(16, 176);
    layout.version = QPoint(16, 204);
    layout.distributor = QPoint(16, 236);
    layout.edition = QPoint(300, 204);
    layout.maker = QPoint(16, 254);
    layout.showEdition = false;
    return layout;
}

} // namespace

TmsrAboutForm::TmsrAboutForm(MessageSink& messages, UrlOpener& urls, QWidget* parent)
    : AboutWindow(
          AboutLayout(), messages, [&urls](const std::string& url) { return urls.Open(url); },
          parent)
{
    InitialiseViewerResources();
    // The picture travels inside the program; nothing is read from disk for it.
    Image1->setPixmap(QPixmap(":/viewer/AboutPicture.jpg"));
    FormCreate();
}

void TmsrAboutForm::FormCreate()
{
    setWindowTitle("About");
    CentreOnDesktop(*this);
}

void TmsrAboutForm::FormShow()
{
    PrepareAboutBox();
}

void TmsrAboutForm::PrepareAboutBox()
{
    ArrangeAboutBox();
    CentreOnDesktop(*this);
    // Stays on top: the window carries that flag from its creation, and setting window flags on
    // a window being shown would hide it again.
    raise();
}

} // namespace viewer
