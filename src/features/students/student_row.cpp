// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/students/student_row.h"

#include "ui/shared/student_avatar.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace kladdora {

namespace {

constexpr int kAvatarSize = 36;

// The student's name as a link: a click or, with the focus, Enter or Space
// follows it. The focus shows as a ring, as on the buttons.
class NameLink : public ElidedLabel {
    Q_OBJECT
public:
    explicit NameLink(QWidget* parent)
        : ElidedLabel({}, parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setContentsMargins(2, 2, 2, 2);
        // As wide as the name, narrower (cut) when the row is short.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    }

signals:
    void followed();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            emit followed();
        else
            ElidedLabel::mouseReleaseEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            emit followed();
            return;
        default:
            ElidedLabel::keyPressEvent(event);
        }
    }

    void paintEvent(QPaintEvent* event) override
    {
        ElidedLabel::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme::color::focusRing, 1));
        painter.drawRoundedRect(
            QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme::corner::small, theme::corner::small);
    }
};

// A short word in a thin rounded frame.
class OutlinedBadge : public QLabel {
public:
    OutlinedBadge(const QString& text, QWidget* parent)
        : QLabel(text, parent)
    {
        setAlignment(Qt::AlignCenter);
        setContentsMargins(8, 1, 8, 1);
        theme::setTextStyle(this, theme::TextStyle::small);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(theme::color::border, 1));
            const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
        }
        QLabel::paintEvent(event);
    }
};

QString nameOf(const Student& student)
{
    return student.lastName + QStringLiteral(", ") + student.firstName;
}

} // namespace

StudentRow::StudentRow(const PictureStore* store, const Student& student, QWidget* parent)
    : QFrame(parent)
    , student_(student)
{
    setObjectName(QStringLiteral("studentRow"));
    theme::makeCard(this);
    const QColor iconColor = theme::color::text;

    // Children are made with their parent, so each is styled once.
    avatar_ = new StudentAvatar(store, kAvatarSize, this);
    avatar_->setRenderInBackground(true);
    avatar_->setObjectName(QStringLiteral("studentAvatar"));

    auto* name = new NameLink(this);
    connect(name, &NameLink::followed, this, [this] { emit openRequested(student_.id); });
    name_ = name;
    name_->setObjectName(QStringLiteral("studentName"));

    badge_ = new OutlinedBadge(QStringLiteral("Inaktiv"), this);
    badge_->setObjectName(QStringLiteral("inactiveBadge"));

    active_ = makeButton({}, theme::ButtonKind::ghost);
    active_->setParent(this);
    active_->setObjectName(QStringLiteral("activeButton"));
    active_->setProperty("compact", true);
    connect(active_, &QPushButton::clicked, this, [this] { emit activeRequested(student_.id, !student_.active); });

    edit_ = makeIconButton(icons::pencil(iconColor), QStringLiteral("Schüler bearbeiten"));
    edit_->setParent(this);
    edit_->setObjectName(QStringLiteral("editStudentButton"));
    connect(edit_, &QPushButton::clicked, this, [this] { emit editRequested(student_); });

    delete_ = makeIconButton(icons::trash(iconColor), QStringLiteral("Schüler löschen"));
    delete_->setParent(this);
    delete_->setObjectName(QStringLiteral("deleteStudentButton"));
    connect(delete_, &QPushButton::clicked, this, [this] { emit deleteRequested(student_); });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    buttons->addWidget(active_);
    buttons->addWidget(edit_);
    buttons->addWidget(delete_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 8, 6);
    layout->setSpacing(12);
    layout->addWidget(avatar_);
    layout->addWidget(name_, 0, Qt::AlignVCenter);
    layout->addWidget(badge_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addLayout(buttons);

    update(student);
}

void StudentRow::update(const Student& student)
{
    student_ = student;
    const bool inactive = !student.active;
    const QString name = nameOf(student);
    const QString fullName = student.firstName + QLatin1Char(' ') + student.lastName;
    avatar_->setStudent(student.avatarSeed, student.picture, inactive);
    avatar_->setAccessibleName(fullName);

    name_->setFullText(name);
    // The style first: re-polishing gives the label back the font it had
    // when it was first polished.
    theme::setTextStyle(name_, inactive ? theme::TextStyle::muted : theme::TextStyle::body);
    QFont font = name_->font();
    if (font.underline() != !inactive) {
        font.setUnderline(!inactive);
        name_->setFont(font);
    }
    name_->setAccessibleDescription(QStringLiteral("Seite des Schülers öffnen"));

    badge_->setVisible(inactive);
    active_->setText(inactive ? QStringLiteral("Reaktivieren") : QStringLiteral("Deaktivieren"));
    // The buttons say whom they act on.
    active_->setAccessibleName(
        fullName + (inactive ? QStringLiteral(" reaktivieren") : QStringLiteral(" deaktivieren")));
    setIconButtonText(edit_, fullName + QStringLiteral(" bearbeiten"));
    setIconButtonText(delete_, fullName + QStringLiteral(" löschen"));
    setAccessibleName(name);
}

} // namespace kladdora

#include "student_row.moc"
