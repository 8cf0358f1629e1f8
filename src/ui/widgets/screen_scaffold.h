// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace kladdora {

class FlowLayout;

// The frame of a full page in the shell's page area:
//
//   ┌──────────────────────────────────────────────────────────┐
//   │ Title (page-title style)              [action] [action]  │
//   │ Subtitle (muted, only when set)                          │
//   │                                                          │
//   │ body, filling the rest of the page                       │
//   └──────────────────────────────────────────────────────────┘
//
// The actions sit on the right and wrap onto further lines when the header
// is too narrow; the title block takes the remaining width.
//
//   auto* page = new ScreenScaffold(QStringLiteral("Klassen"));
//   page->addAction(newClassButton);
//   page->setBody(list);
//
// The scaffold takes ownership of actions and body.
class ScreenScaffold : public QWidget {
    Q_OBJECT
public:
    explicit ScreenScaffold(const QString& title = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // An empty text means no subtitle; its line disappears.
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;

    // Appends a control to the actions (buttons, usually).
    void addAction(QWidget* action);
    // Replaces all actions; the previous ones are deleted.
    void setActions(const QList<QWidget*>& actions);
    QList<QWidget*> actions() const;

    // Replaces the body; the previous one is deleted. Null leaves the area empty.
    void setBody(QWidget* body);
    QWidget* body() const { return body_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void putActionsBeforeBody();
    void updateTitleWidth();

    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QWidget* actionArea_ = nullptr;
    FlowLayout* actionLayout_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QVBoxLayout* bodySlot_ = nullptr;
    QPointer<QWidget> body_;
};

} // namespace kladdora
