#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace viewer {

// The viewer's documents: three pages of fixed text (read-me, licence and disclaimer) and an OK
// button that closes the window.
class TdocDocumentsForm : public QDialog {
    Q_OBJECT
public:
    explicit TdocDocumentsForm(QWidget* parent = nullptr);

    void FormShow();
    void FormClose();
    void Button1Click();

    QTabWidget* PageControl1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr; // "Read Me"
    QPlainTextEdit* Memo2 = nullptr; // "License"
    QPlainTextEdit* Memo3 = nullptr; // "Disclaimer"
    QPushButton* Button1 = nullptr;
};

} // namespace viewer
