/*
 * Small start-up helpers: the command-line file's kind by its extension, the splash's version
 * line, and captions built from a file's name.
 */
#include "builder/app/gtBuilderStartUp.h"

#include <QFileInfo>

#include <string>

#include "builder/app/gtBuilderServicesPM.h"
#include "common/Version.h"
#include "common/qt/QtConvert.h"
#include "platform/system/PresenceLock.h"

using namespace common;

namespace builder {

CommandLineFile ClassifyCommandLine(const QString& commandLine)
{
    if (commandLine.isEmpty())
        return CommandLineFile::None;
    const QString extension = ExtensionOf(commandLine);
    // Only all-lower or all-upper extensions match: "scan.Rsd", or a name with no extension, is
    // Unsupported.
    if (extension == ".rsd" || extension == ".RSD")
        return CommandLineFile::Scan;
    if (extension == ".kmf" || extension == ".KMF")
        return CommandLineFile::Model;
    return CommandLineFile::Unsupported;
}

QString StartingVersionText()
{
    std::string major, minor, build;
    // Parts 1, 2 and 4 of the version are shown; part 3 is left out.
    GetOwnVersionPart(1, major);
    GetOwnVersionPart(2, minor);
    GetOwnVersionPart(4, build);
    return ToQString("Starting Pelmora 3D Builder Version " + major + "." + minor + "  Build " +
                     build);
}

QString FileNameOnly(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString CaptionWithFile(const QString& path)
{
    // The base caption and the file name are separated by two spaces.
    return QString(kNoModelCaption) + "  " + FileNameOnly(path);
}

} // namespace builder
