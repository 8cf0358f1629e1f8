// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/german_language.h"
#include "host/qt_file_dialogs.h"
#include "testkit/await.h"
#include "testkit/qstring_printer.h"
#include "testkit/temp_dir.h"
#include "testkit/widget_helpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// The real file dialogs, offscreen, answered the way a user would.
class QtFileDialogsTest : public testing::Test {
protected:
    // Each test gets its own window, made the active one before any dialog opens on it.
    void SetUp() override
    {
        window = testkit::makeWindow();
        QApplication::setActiveWindow(window.get());
    }

    // Looks the dialog up by object name in the window, so a call has to come after openFile() or
    // saveFile() and before the window is reset. The tests check the result for null before they
    // use it.
    QFileDialog* shown() const { return testkit::shownDialog<QFileDialog>(window.get(), "platformFileDialog"); }

    // Makes an empty file in the temporary folder and returns its absolute path, the form in which
    // the dialog reports a choice. It throws because a gtest ASSERT needs a function that returns
    // void.
    QString touch(const QString& name) const
    {
        QFile file(dir.file(name));
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the test file");
        return QFileInfo(file).absoluteFilePath();
    }

    // Members are destroyed in reverse order: the window, with a dialog still open on it, goes
    // before the folder that dialog may be showing.
    TempDir dir;
    std::unique_ptr<QWidget> window;
    QtFileDialogs dialogs;
};

TEST_F(QtFileDialogsTest, OpensOneExistingFile)
{
    const QString photo = touch(QStringLiteral("anna.png"));
    // The label and the patterns become one name filter: "Bilder" and three patterns give "Bilder
    // (*.png *.jpg *.jpeg)".
    const auto chosen = dialogs.openFile(window.get(), QStringLiteral("Bild wählen"), QStringLiteral("Bilder"),
        {"*.png", "*.jpg", "*.jpeg"}, dir.path());
    QFileDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Bild wählen"));
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(dialog->nameFilters(), QStringList {QStringLiteral("Bilder (*.png *.jpg *.jpeg)")});
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(chosen.isFinished()); // nothing waits for the answer

    // The file has to exist by now, because accepting in ExistingFile mode checks the selection.
    // The cast changes access alone: accept() is virtual, so the file dialog's own version runs.
    dialog->selectFile(photo);
    static_cast<QDialog*>(dialog)->accept(); // public there
    EXPECT_EQ(await(chosen), std::optional(photo));
}

TEST_F(QtFileDialogsTest, CancelledOrGoneIsNoAnswer)
{
    // Cancelling is a normal outcome: the future finishes with an empty optional, not with an
    // error.
    const auto cancelled
        = dialogs.openFile(window.get(), QStringLiteral("Bild wählen"), QStringLiteral("Bilder"), {"*.png"}, {});
    QFileDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    EXPECT_EQ(await(cancelled), std::nullopt);

    // The window goes away with the dialog open.
    const auto orphaned
        = dialogs.openFile(window.get(), QStringLiteral("Bild wählen"), QStringLiteral("Bilder"), {"*.png"}, {});
    // Proves that a dialog is open, or resetting the window would test nothing.
    ASSERT_NE(shown(), nullptr);
    // Destroying the window takes the dialog along without an accept or reject. The future still
    // has to finish, or a caller would wait for good.
    window.reset();
    EXPECT_EQ(await(orphaned), std::nullopt);
}

TEST_F(QtFileDialogsTest, SavesUnderTheProposedNameWithItsExtension)
{
    // The proposed path is split into folder and file name, and the suffix comes from the pattern:
    // "*.pdf" gives "pdf". On accept "Bericht 7b" therefore turns into "Bericht 7b.pdf". No such
    // file exists yet, so no question about overwriting comes up.
    const auto chosen = dialogs.saveFile(window.get(), QStringLiteral("Bericht speichern"),
        dir.file(QStringLiteral("Bericht 7b")), QStringLiteral("PDF-Dateien"), {"*.pdf"});
    QFileDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("pdf"));
    static_cast<QDialog*>(dialog)->accept(); // public there
    EXPECT_EQ(await(chosen), std::optional(QFileInfo(dir.file(QStringLiteral("Bericht 7b.pdf"))).absoluteFilePath()));
}

// The toolkit's own texts come with the program, whatever the machine has
// installed.
TEST_F(QtFileDialogsTest, SpeaksGerman)
{
    // Has to run before the dialog is built, since widgets fetch their translated texts while they
    // are constructed. The ":/" path shows that the catalogue was loaded from the program's
    // resources.
    QTranslator* german = installGermanLanguage(window.get());
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->filePath(), QStringLiteral(":/translations/qtbase_de.qm"));

    const auto chosen = dialogs.openFile(window.get(), QStringLiteral("Sicherung importieren"),
        QStringLiteral("Kladdora-Sicherung"), {"*.kladdora"}, {});
    QFileDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    QStringList texts; // without the mnemonic markers
    // text() returns a copy, so removing the marker leaves the dialog as it is. A text such as
    // "Datei&name:" would be compared as "Dateiname:".
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        texts << label->text().remove(QLatin1Char('&'));
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
        texts << button->text().remove(QLatin1Char('&'));
    // The literals hold umlauts, hence fromUtf8(). On failure the message lists every text that
    // was collected.
    for (const char* german : {"Suchen in:", "Dateiname:", "Öffnen", "Abbrechen"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(german)))
            << german << ": " << texts.join(QLatin1Char('|')).toStdString();
    // Answers the dialog so that its future is finished before the fixture goes away.
    dialog->reject();
    EXPECT_EQ(await(chosen), std::nullopt);
}

} // namespace
} // namespace kladdora
