#pragma once

#include <optional>

#include <QString>
#include <QStringList>

class QWidget;

namespace common {

// How a save dialog with types starts. Each line of `types` ("PLY (*.ply)") stands for the
// extension of its first pattern (TypeLineExtension); the first type is chosen at the start.
// With `nameFollowsType` the chosen type decides the name's extension: choosing a type rewrites
// what the user typed into the file-name box (NameForChosenType), and a name accepted without an
// extension gets the chosen type's. Without it the name stays as typed (a folder to be made, say).
struct TypedSaveSetup {
    QString title;
    QStringList types;
    QString initialFolder; // empty: the program's current folder
    QString initialName;   // put into the file-name box; empty: the box starts empty
    bool nameFollowsType = true;
};

// What the user accepted: the file's full name and the 0-based index of the chosen type.
struct TypedSaveChoice {
    QString fileName;
    int typeIndex = 0;
};

// Shows Qt's own save dialog (the same on every desktop), which asks before replacing an
// existing file. nullopt when the user cancelled.
std::optional<TypedSaveChoice> ChooseTypedSaveFile(QWidget* parent, const TypedSaveSetup& setup);

} // namespace common
