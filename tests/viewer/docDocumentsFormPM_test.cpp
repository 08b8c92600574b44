/*
 * Checks the Documents window: its title and fixed size, three tab pages each holding non-empty
 * read-only text, a version line on the first page, and that Button1 hides the window.
 */
#include "viewer/docDocumentsFormPM.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace viewer;

namespace {

TEST(TdocDocumentsForm, HasThreeReadOnlyPagesAndOkCloses)
{
    TdocDocumentsForm form;
    // Shown first, so the visibility check after the click shows that the button hid the window.
    form.show();
    EXPECT_EQ(form.windowTitle(), "Documents");
    EXPECT_EQ(form.size(), QSize(418, 523));
    ASSERT_EQ(form.PageControl1->count(), 3);
    EXPECT_EQ(form.PageControl1->tabText(0), "Read Me");
    EXPECT_EQ(form.PageControl1->tabText(1), "License");
    EXPECT_EQ(form.PageControl1->tabText(2), "Disclaimer");
    for (QPlainTextEdit* memo : {form.Memo1, form.Memo2, form.Memo3}) {
        EXPECT_TRUE(memo->isReadOnly());
        EXPECT_FALSE(memo->toPlainText().isEmpty());
    }
    EXPECT_TRUE(form.Memo1->toPlainText().contains("Version "));
    form.Button1->click();
    EXPECT_FALSE(form.isVisible());
}

} // namespace
