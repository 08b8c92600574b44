/*
 * Finds the data root by passing Qt's writable documents folder and the program's folder to
 * ChooseDataRoot.
 */
#include "common/qt/QtDataRoot.h"

#include <QStandardPaths>

#include "common/DataRoot.h"
#include "common/qt/QtConvert.h"

namespace common {

std::string ChooseDataRootForThisProgram()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return ChooseDataRoot(ToPath(documents), GetProgramFolder());
}

} // namespace common
