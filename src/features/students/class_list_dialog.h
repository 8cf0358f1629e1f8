// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"
#include "features/students/class_list_reader.h"
#include "ui/widgets/app_dialog.h"

#include <QFuture>
#include <QList>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace kladdora {

// "Liste einfügen": brings a whole class list in at once. The teacher pastes
// the names into the text area (from a document, or columns copied from a
// spreadsheet) or drops or chooses a .csv or .txt file, whose text then
// fills the area; a preview shows, line by line, how each one was read by
// the class-list reader: last and first name, a header that is skipped, or
// why a line cannot be read (the first such line is scrolled into view).
// Names that the class has already, or that the list has twice, are pointed
// out but taken. The text is read once typing pauses (confirming reads it at
// once); a text of more lines than any class list has is not read at all.
//
// The dialog only reads; whoever opened it writes. It confirms ("Anlegen",
// or Ctrl+Enter in the text) only while at least one student was read and
// no line is refused: a refused line is corrected or removed first, so no
// one is left out without notice.
class ClassListDialog : public AppDialog {
    Q_OBJECT
public:
    // `existing`: the class's students now.
    explicit ClassListDialog(const QList<Student>& existing, QWidget* parent = nullptr);

    // The students read, once the dialog was confirmed.
    const std::optional<QList<ClassListLine>>& confirmedStudents() const { return confirmed_; }
    // How the text read last reads.
    const ClassListReading& reading() const { return reading_; }

    // Reads a .csv or .txt file into the text area, off the UI thread; a
    // file that cannot be read leaves the text as it is and says why.
    void loadFile(const QString& path);

public slots:
    // Closes with the students read, when the list can be taken.
    void submit();

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void chooseFile();
    void readText();
    void showPreview();
    void setFileError(const QString& text);
    void fitHeight();
    void updateConfirm();

    QList<Student> existing_;
    ClassListReading reading_;
    // More lines than any class list has: not read.
    bool tooLong_ = false;
    bool loading_ = false;
    // Reads the text once typing pauses.
    QTimer* debounce_ = nullptr;
    std::optional<QList<ClassListLine>> confirmed_;

    QPlainTextEdit* text_ = nullptr;
    QPushButton* chooseFile_ = nullptr;
    QLabel* fileError_ = nullptr;
    QTableWidget* preview_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

// Opens the dialog window-modal over `context`'s window; the future finishes
// with the students read, or none when the dialog was cancelled or went
// away.
QFuture<std::optional<QList<ClassListLine>>> askClassList(QWidget* context, const QList<Student>& existing);

} // namespace kladdora
