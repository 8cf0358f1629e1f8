// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/app_dialog.h"

#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace kladdora {

// Builds the shared dialog frame and the parts that subclasses and callers put in it. The
// constructor nests a content column and a button row in one outer layout and keeps pointers to
// both, so fields and buttons can be appended at any later time. The form helpers work as a pair:
// addNameField returns the input and its hidden error line, and the caller passes them back to
// requireName when submitting. Both button overloads end in the same code, which appends to the
// row from left to right.
AppDialog::AppDialog(const QString& title, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("appDialog"));
    setWindowTitle(title);
    // The upper bound meets the strut below: 372 px of strut plus two side margins of 24 px make
    // 420, so the width is fixed from both sides.
    setMaximumWidth(kDefaultWidth);

    title_ = new QLabel(title);
    title_->setObjectName(QStringLiteral("dialogTitle"));
    // Titles can contain names typed by the user; plain text shows characters such as < literally
    // instead of reading them as markup.
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    theme::setTextStyle(title_, theme::TextStyle::title);

    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(8);

    buttons_ = new QHBoxLayout;
    buttons_->setContentsMargins(0, 0, 0, 0);
    buttons_->setSpacing(8);
    // The stretch comes first and takes the spare width, which pushes every button added after it
    // to the right.
    buttons_->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 24);
    layout->setSpacing(0);
    layout->addWidget(title_);
    layout->addSpacing(10);
    layout->addLayout(content_);
    layout->addSpacing(24);
    layout->addLayout(buttons_);
    // A strut keeps the dialog at its full width however short its texts.
    layout->addItem(new QSpacerItem(kDefaultWidth - 48, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    // The height follows the content (wrapped texts, lines that appear).
    layout->setSizeConstraint(QLayout::SetMinimumSize);
}

void AppDialog::setTitle(const QString& title)
{
    // The text is kept in the window title and in the label, so both change together; title()
    // reads the label.
    setWindowTitle(title);
    title_->setText(title);
}

QString AppDialog::title() const
{
    return title_->text();
}

QLabel* AppDialog::fieldLabel(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setWeight(QFont::Medium);
    label->setFont(font);
    label->setBuddy(buddy);
    return label;
}

AppDialog::NameField AppDialog::addNameField(const QString& initialName, const QString& objectName)
{
    NameField field;
    field.input = new QLineEdit(initialName);
    field.input->setObjectName(objectName);
    // The fields span the dialog's full width (less its margins), so the
    // dialog does not shrink to its narrowest content.
    field.input->setMinimumWidth(kDefaultWidth - 2 * 24);

    field.error = new QLabel(AppLocalizations::of().nameRequired());
    field.error->setObjectName(objectName + QStringLiteral("Error"));
    theme::setTextStyle(field.error, theme::TextStyle::small);
    theme::setDestructive(field.error);
    // An explicit hide also holds when the dialog is shown later, so the line stays hidden until
    // requireName shows it.
    field.error->setVisible(false);

    // This changes the whole content layout: items added after the name field get no automatic gap
    // and must bring their own.
    content_->setSpacing(0);
    content_->addSpacing(10);
    content_->addWidget(fieldLabel(QStringLiteral("Name"), field.input));
    content_->addSpacing(6);
    content_->addWidget(field.input);
    content_->addSpacing(4);
    content_->addWidget(field.error);
    return field;
}

std::optional<QString> AppDialog::requireName(const NameField& field)
{
    // "  7b " gives "7b", while a text of spaces alone becomes empty and counts as missing.
    const QString name = field.input->text().trimmed();
    if (!name.isEmpty())
        return name;
    field.error->setVisible(true);
    field.input->setFocus(Qt::OtherFocusReason);
    return std::nullopt;
}

QPushButton* AppDialog::addButton(
    const QString& text, theme::ButtonKind kind, std::function<void()> onClick, bool isDefault)
{
    auto* button = new QPushButton(text);
    theme::setKind(button, kind);
    button->setCursor(Qt::PointingHandCursor);
    // Enter presses the default button; while another button has the focus,
    // Enter presses that one (as Space does).
    button->setAutoDefault(true);
    button->setDefault(isDefault);
    // An empty function leaves the button unconnected, so the caller can connect the returned
    // button itself.
    if (onClick)
        connect(button, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
    buttons_->addWidget(button);
    return button;
}

QPushButton* AppDialog::addButton(const QString& text, theme::ButtonKind kind, void (QDialog::*slot)(), bool isDefault)
{
    // Calling through the member pointer is a virtual call, so a subclass's own accept() or
    // reject() runs.
    return addButton(
        text, kind, [this, slot] { (this->*slot)(); }, isDefault);
}

} // namespace kladdora
