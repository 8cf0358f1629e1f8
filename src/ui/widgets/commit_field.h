// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

#include <optional>

namespace kladdora {

// A one-line input with right-aligned text that writes only when the teacher
// is done with it:
//
//   ┌──────────────┐
//   │       92,5 % │   (the optional suffix follows the text)
//   └──────────────┘
//
// It shows a value text given from outside. Enter and leaving the field
// commit: when the trimmed text differs from the value text, `committed` is
// emitted with the text as typed (untrimmed); otherwise nothing happens.
// Leaving the field right after Enter does not hand over the same text a
// second time; typing again does. A focus change to a popup of the field
// itself (its context menu) is not leaving it.
//
// `setValue` gives a new value text. It replaces the shown text (and clears
// the selection) unless the teacher is typing in the field: a focused field
// that was edited since its text was last set keeps the typed text, so a
// write elsewhere never takes away what is being typed. A focused field that
// was not edited shows the new value, so leaving it cannot write the old one
// back.
class CommitField : public QLineEdit {
    Q_OBJECT
public:
    explicit CommitField(const QString& value, const QString& suffix = {}, QWidget* parent = nullptr);

    QString value() const { return value_; }
    void setValue(const QString& value);

    QString suffix() const { return suffix_; }

signals:
    // The teacher is done with a changed text. A listener may rebuild
    // whatever holds the field.
    void committed(const QString& text);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Trigger { enter, focusOut };

    void commit(Trigger trigger);
    void updateSuffixMargin();

    QString value_;
    QString suffix_;
    // The text last handed over by `committed`, as long as the teacher has not
    // typed since and the text was not replaced.
    std::optional<QString> committed_;
};

} // namespace kladdora
