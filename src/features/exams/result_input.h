// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QLineEdit>
#include <QStringList>

namespace kladdora {

// The input of one result in the exam's entry list: centred text, an
// optional suffix inside its right edge ("/ 20"), and an error look (a 2 px
// border in the destructive colour, the message as tooltip).
//
// It decides nothing itself and reports what the teacher does: Enter, the
// arrow keys up and down, Tab and Shift+Tab, Alt+A (the absence of the row),
// entering and leaving the input, and pasting several lines (a column copied
// from a spreadsheet). A single pasted line is pasted as usual. Tab does not
// move the focus by itself: the list decides where it goes.
class ResultInput : public QLineEdit {
    Q_OBJECT
public:
    explicit ResultInput(QWidget* parent = nullptr);

    void setSuffix(const QString& suffix);
    QString suffix() const;

    // An empty message clears the error look.
    void setError(const QString& message);
    QString error() const { return error_; }

    // The key that toggles the row's absence.
    static QKeySequence absenceKey();

signals:
    void enterPressed();
    // -1 for the arrow up, +1 for down.
    void moveRequested(int step);
    // +1 for Tab, -1 for Shift+Tab.
    void tabRequested(int step);
    void absenceToggleRequested();
    void errorChanged(const QString& message);
    void focusEntered();
    void focusLeft();
    void linesPasted(const QStringList& lines);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void pasteClipboard();
    QFont suffixFont() const;

    QString suffix_;
    QString error_;
};

} // namespace kladdora
