// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/students/student_row.h"

#include "ui/shared/student_avatar.h"
#include "ui/theme/icons.h"
#include "ui/theme/painted_text.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace kladdora {

namespace {

// Shows one student as a card with a name link and three buttons, and passes clicks on as signals
// without changing anything itself. Avatar and badge are not child widgets: `paintEvent` draws
// them into room that the layout keeps free, so both sides must use the same margins, spacing and
// `badgeRect`. `update` is where a new student enters: it replaces `student_` and derives the
// texts, the muted look and the badge's room from it. The click handlers read `student_` when they
// run, so they send what was last shown.
constexpr int kAvatarSize = 36;
constexpr QMargins kMargins {12, 6, 8, 6};
constexpr int kSpacing = 12;
// Inside the badge's outline.
constexpr QMargins kBadgeMargins {8, 1, 8, 1};

// Measured by `badgeRect` and drawn by `paintEvent`, which have to agree on the word for the frame
// to fit.
QString inactiveText()
{
    return QStringLiteral("Inaktiv");
}

// The student's name as a link: a click or, with the focus, Enter or Space
// follows it. The name is underlined, or muted without the line while the
// student is deactivated; the focus shows as a ring, as on the buttons.
class NameLink : public ElidedLabel {
    Q_OBJECT
public:
    explicit NameLink(QWidget* parent)
        : ElidedLabel({}, parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Includes focus by Tab, which `StudentList::updateTabOrder` looks for when it chains the
        // controls of the rows.
        setFocusPolicy(Qt::StrongFocus);
        // Keeps the text clear of the focus ring, which runs along the widget's edge.
        setContentsMargins(2, 2, 2, 2);
        // As wide as the name, narrower (cut) when the row is short.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    }

    void setMuted(bool muted)
    {
        if (muted == muted_)
            return;
        muted_ = muted;
        update();
    }

signals:
    void followed();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Letting go outside the name follows nothing, so a press can still be called off by
        // dragging away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            emit followed();
        else
            ElidedLabel::mouseReleaseEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        // Qt reports the main Enter key as Return and the one on the keypad as Enter.
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            emit followed();
            return;
        default:
            // Other keys go to the base class, so that they can still reach the parent widgets.
            ElidedLabel::keyPressEvent(event);
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        // The text as the label shows it (cut to fit), in the link's look.
        QPainter painter(this);
        QFont shown = font();
        shown.setUnderline(!muted_);
        painter.setFont(shown);
        painter.setPen(muted_ ? theme::color::mutedText : theme::color::text);
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (!hasFocus())
            return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme::color::focusRing, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(
            QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme::corner::small, theme::corner::small);
    }

private:
    bool muted_ = false;
};

// Last name first, as in "Berg, Anna"; the button texts made in `update` use "Anna Berg".
QString nameOf(const Student& student)
{
    return student.lastName + QStringLiteral(", ") + student.firstName;
}

} // namespace

StudentRow::StudentRow(const PictureStore* store, const Student& student, QWidget* parent)
    : QFrame(parent)
    , student_(student)
    , avatar_(store, kAvatarSize)
{
    setObjectName(QStringLiteral("studentRow"));
    theme::makeCard(this);
    const QColor iconColor = theme::color::text;
    avatar_.setRenderInBackground(true);

    // Children are made with their parent, so each is styled once.
    auto* name = new NameLink(this);
    connect(name, &NameLink::followed, this, [this] { emit openRequested(student_.id); });
    name_ = name;
    name_->setObjectName(QStringLiteral("studentName"));
    name_->setAccessibleDescription(QStringLiteral("Seite des Schülers öffnen"));

    active_ = makeButton({}, theme::ButtonKind::ghost);
    active_->setParent(this);
    active_->setObjectName(QStringLiteral("activeButton"));
    active_->setProperty("compact", true);
    // Asks for the opposite of the present state. The row itself changes only when `update` brings
    // the student back with the new state.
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

    // The avatar is painted in the left margin, the badge in the room kept
    // beside the name (with its gap, as a spacer takes none).
    auto* layout = new QHBoxLayout(this);
    // On the left 12 + 36 + 12 = 60: the avatar covers 12 to 48, then comes the gap before the
    // name.
    layout->setContentsMargins(
        kMargins.left() + kAvatarSize + kSpacing, kMargins.top(), kMargins.right(), kMargins.bottom());
    layout->setSpacing(kSpacing);
    layout->addWidget(name_, 0, Qt::AlignVCenter);
    // The layout owns the spacer once it is added; the pointer is kept so that `update` can resize
    // it.
    badgeRoom_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout->addSpacerItem(badgeRoom_);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // 6 + 36 + 6 = 48, the row height that the list's first-frame estimate counts on. Lower rows
    // would leave that frame short.
    setMinimumHeight(kMargins.top() + kAvatarSize + kMargins.bottom());

    // Comes last because it writes to the name, the buttons and the spacer made above.
    update(student);
}

void StudentRow::update(const Student& student)
{
    student_ = student;
    const bool inactive = !student.active;
    const QString name = nameOf(student);
    const QString fullName = student.firstName + QLatin1Char(' ') + student.lastName;
    avatar_.setStudent(student.avatarSeed, student.picture, inactive);

    name_->setFullText(name);
    // The cast holds because the constructor puts nothing but a `NameLink` into `name_`.
    static_cast<NameLink*>(name_)->setMuted(inactive);
    // Only the width is used here. It depends on the font and the word alone, so it is right even
    // before the layout has placed the name. A word 42 wide gives 12 + 42 + 16 = 70; an active
    // student gets 0.
    const int badgeRoom = inactive ? kSpacing + badgeRect().width() : 0;
    if (badgeRoom_->sizeHint().width() != badgeRoom) {
        badgeRoom_->changeSize(badgeRoom, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        // Resizing a spacer does not tell its layout, which would go on using the old width.
        layout()->invalidate();
    }

    active_->setText(inactive ? QStringLiteral("Reaktivieren") : QStringLiteral("Deaktivieren"));
    // The buttons say whom they act on.
    active_->setAccessibleName(
        fullName + (inactive ? QStringLiteral(" reaktivieren") : QStringLiteral(" deaktivieren")));
    setIconButtonText(edit_, fullName + QStringLiteral(" bearbeiten"));
    setIconButtonText(delete_, fullName + QStringLiteral(" löschen"));
    setAccessibleName(name);
    setAccessibleDescription(inactive ? inactiveText() : QString());
    // Repaints the row itself, as avatar and badge have no widgets that would do so. The class
    // name is needed because `update` here means the function taking a student.
    QFrame::update();
}

// Built from the student, since the painted badge has no widget whose text could be read.
QStringList StudentRow::shownTexts() const
{
    QStringList texts {nameOf(student_)};
    if (!student_.active)
        texts << inactiveText();
    return texts;
}

QFont StudentRow::badgeFont() const
{
    return theme::textFont(theme::TextStyle::small);
}

QRect StudentRow::badgeRect() const
{
    const QFontMetrics metrics(badgeFont());
    const QSize size(metrics.horizontalAdvance(inactiveText()) + kBadgeMargins.left() + kBadgeMargins.right(),
        metrics.height() + kBadgeMargins.top() + kBadgeMargins.bottom());
    const QRect contents = rect().marginsRemoved(kMargins);
    // `right()` is the last column inside the name, hence the 1: a name at 60 that is 100 wide
    // ends at 159, and the badge starts at 172. The position is only meaningful once the layout
    // has placed the name.
    return {QPoint(name_->geometry().right() + 1 + kSpacing, contents.top() + (contents.height() - size.height()) / 2),
        size};
}

void StudentRow::paintEvent(QPaintEvent* event)
{
    // The card first.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect contents = rect().marginsRemoved(kMargins);
    // Centred in height: a row 48 high puts the avatar at y 6, a taller one moves it down by half
    // the extra.
    avatar_.paint(painter, QPointF(kMargins.left(), contents.top() + (contents.height() - kAvatarSize) / 2), this);

    if (student_.active)
        return;
    // A short word in a thin rounded frame.
    const QRect badge = badgeRect();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::color::border, 1));
    painter.setBrush(Qt::NoBrush);
    const QRectF frame = QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height makes the ends full half circles.
    painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    // Must be the font `badgeRect` measured with, as the text area is exactly as wide as the word.
    painter.setFont(badgeFont());
    painter.setPen(theme::color::text);
    painter.drawText(badge.marginsRemoved(kBadgeMargins), Qt::AlignCenter, inactiveText());
}

} // namespace kladdora

#include "student_row.moc"
