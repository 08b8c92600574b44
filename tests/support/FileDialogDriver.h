#pragma once

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

// Drives Qt's own file dialog as the user does, with keys and clicks on its controls: the type
// list "fileTypeCombo", the file-name box "fileNameEdit" and the buttons "buttonBox".

inline void PressKey(QWidget* widget, int key, const QString& text = {},
                     Qt::KeyboardModifiers held = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, held, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, held, text);
    QApplication::sendEvent(widget, &release);
}

// The file-name box's text.
inline QString NameBoxText(QFileDialog& dialog)
{
    auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
    EXPECT_NE(box, nullptr) << "the dialog has no file-name box";
    return box == nullptr ? QString() : box->text();
}

// Chooses type `index` in the type list with the keys: Home, then Down `index` times.
inline void ChooseFileType(QFileDialog& dialog, int index)
{
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr) << "the dialog has no type list";
    PressKey(types, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        PressKey(types, Qt::Key_Down);
    EXPECT_EQ(types->currentIndex(), index);
}

// Types `text` into the file-name box key by key, in place of what it holds (Ctrl+A first).
inline void TypeFileName(QFileDialog& dialog, const QString& text)
{
    auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(box, nullptr) << "the dialog has no file-name box";
    box->setFocus();
    PressKey(box, Qt::Key_A, QString(), Qt::ControlModifier);
    for (const QChar c : text) {
        const int key =
            c.isLetter() ? static_cast<int>(c.toUpper().unicode()) : static_cast<int>(c.unicode());
        PressKey(box, key, QString(c));
    }
}

// Clicks the dialog's Save (or Open) button, or Cancel.
inline void PressFileDialogButton(QFileDialog& dialog, QDialogButtonBox::StandardButton which)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr) << "the dialog has no buttons";
    QPushButton* button = buttons->button(which);
    ASSERT_NE(button, nullptr) << "the dialog has no such button";
    button->click();
}

// Runs `use` on the next file dialog as soon as it is up and the active window, as it is for the
// user (its exec() holds the test until a button ends it). Only the active window's controls
// have the keyboard focus, and the dialog's file-name box behaves by it. `use` ends the dialog
// with one of its buttons; a dialog still up afterwards fails the test and is cancelled, so the
// test goes on. The checks repeat until the dialog is there and active; they wait on nothing else.
inline void WhenFileDialogIsShown(std::function<void(QFileDialog&)> use)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, use] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        if (!dialog->isActiveWindow()) {
            dialog->activateWindow();
            return;
        }
        poll->stop();
        poll->deleteLater();
        use(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the file dialog is still up, holding \""
                          << NameBoxText(*dialog).toStdString() << "\"";
            dialog->reject();
        }
    });
    poll->start(10);
}
