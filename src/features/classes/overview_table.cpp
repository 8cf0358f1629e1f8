// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/classes/overview_table.h"

#include "features/classes/grade_cell_delegate.h"
#include "features/classes/overview_model.h"
#include "features/classes/student_name_delegate.h"
#include "ui/shared/average_format.h"
#include "ui/theme/kladdora_style.h"
#include "ui/theme/theme.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace kladdora {

namespace {

constexpr int kNameWidth = 240;
constexpr int kGradeWidth = 104;
constexpr int kRowHeight = 48;
constexpr int kHeaderHeight = 40;

// The name cells of the wide table lie under the frozen column, which draws
// them; drawing them twice would only cost time.
class CoveredCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override { }
};

// The header row: subject names semi-bold in the muted colour, centred and
// cut with an ellipsis, over a line. Drawn here rather than by the style
// sheet, so that the cutting measures the font that is drawn. The frozen
// column's header is opaque, as the wide header scrolls beneath it; its
// corner follows the rounded frame.
class OverviewHeader : public QHeaderView {
public:
    OverviewHeader(bool opaque, QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
        , opaque_(opaque)
    {
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        painter->save();
        if (opaque_) {
            painter->setRenderHint(QPainter::Antialiasing);
            QPainterPath area;
            area.addRect(rect);
            if (logicalIndex == 0 && rect.left() <= 0) {
                // Cut the corner the frame rounds off.
                QPainterPath corner;
                corner.addRect(QRectF(rect.left(), rect.top(), kCornerRadius, kCornerRadius));
                QPainterPath round;
                round.addEllipse(QRectF(rect.left(), rect.top(), 2 * kCornerRadius, 2 * kCornerRadius));
                area -= corner - round;
            }
            painter->fillPath(area, theme::color::background);
        }
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), theme::color::border);
        const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
        if (!text.isEmpty()) {
            const QRect label = rect.adjusted(kHeaderPaddingX, 0, -kHeaderPaddingX, -1);
            // Semi-bold here rather than through the widget's font, which the
            // style sheet sets back to the normal weight.
            QFont bold = font();
            bold.setWeight(QFont::DemiBold);
            painter->setFont(bold);
            painter->setPen(theme::color::mutedText);
            painter->drawText(
                label, Qt::AlignCenter, QFontMetrics(bold).elidedText(text, Qt::ElideRight, label.width()));
        }
        painter->restore();
    }

private:
    // The corner of the table's frame, inside its 1 px border.
    static constexpr qreal kCornerRadius = theme::corner::card - 1;
    static constexpr int kHeaderPaddingX = 8;
    bool opaque_;
};

void setUpView(QTableView* view, QAbstractItemModel* model, bool opaqueHeader)
{
    view->setHorizontalHeader(new OverviewHeader(opaqueHeader, view));
    view->setModel(model);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false); // Tab leaves the table
    view->setShowGrid(false); // the delegates draw the lines between rows
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* rows = view->verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(theme::scaled(kRowHeight));

    QHeaderView* header = view->horizontalHeader();
    header->setFixedHeight(theme::scaled(kHeaderHeight));
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setDefaultSectionSize(theme::scaled(kGradeWidth));
    header->setMinimumSectionSize(1);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    QFont font = header->font();
    font.setWeight(QFont::DemiBold);
    header->setFont(font);
}

} // namespace

// The wide table of all columns. It lays the frozen name column over its
// left edge, sized to its header and viewport, and keeps the current cell
// out from under it when scrolling to a cell.
class OverviewTable::GridView : public QTableView {
public:
    using QTableView::QTableView;

    void setOverlay(QTableView* overlay)
    {
        overlay_ = overlay;
        placeOverlay();
    }

    // Scrolls as little as needed to show the cell in full: vertically as
    // usual; horizontally clear of the frozen column, and not at all for a
    // cell of the frozen column itself (it is always in view).
    void scrollTo(const QModelIndex& index, ScrollHint = EnsureVisible) override
    {
        if (!index.isValid())
            return;
        const QRect cell = visualRect(index);
        const QRect area = viewport()->rect();
        QScrollBar* vertical = verticalScrollBar();
        if (cell.top() < area.top())
            vertical->setValue(vertical->value() + cell.top() - area.top());
        else if (cell.bottom() > area.bottom())
            vertical->setValue(vertical->value() + std::min(cell.bottom() - area.bottom(), cell.top() - area.top()));
        if (index.column() == 0)
            return;
        QScrollBar* horizontal = horizontalScrollBar();
        const int left = area.left() + columnWidth(0);
        if (cell.left() < left)
            horizontal->setValue(horizontal->value() + cell.left() - left);
        else if (cell.right() > area.right())
            horizontal->setValue(horizontal->value() + std::min(cell.right() - area.right(), cell.left() - left));
    }

protected:
    void updateGeometries() override
    {
        QTableView::updateGeometries();
        placeOverlay();
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QTableView::resizeEvent(event);
        placeOverlay();
    }

private:
    void placeOverlay()
    {
        if (!overlay_)
            return;
        const int frame = frameWidth();
        overlay_->setGeometry(frame, frame, columnWidth(0), horizontalHeader()->height() + viewport()->height());
    }

    QTableView* overlay_ = nullptr;
};

OverviewTable::OverviewTable(QWidget* parent)
    : QWidget(parent)
    , model_(new OverviewModel(this))
{
    setObjectName(QStringLiteral("overviewTable"));

    grid_ = new GridView(this);
    grid_->setObjectName(QStringLiteral("overviewGrid"));
    setUpView(grid_, model_, false);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->setItemDelegate(new GradeCellDelegate(grid_));
    grid_->setItemDelegateForColumn(0, new CoveredCellDelegate(grid_));
    // One pixel more than the frozen column's cells: its right border line.
    grid_->setColumnWidth(0, kNameWidth + 1);

    // The frozen name column: a second view of the same model showing only
    // column 0, laid over the wide one. It shares the current cell, row
    // heights and header height, and follows the wide one's vertical
    // scrolling; the keyboard focus stays with the wide one.
    names_ = new GridView(grid_);
    names_->setObjectName(QStringLiteral("overviewNames"));
    names_->setProperty("frozenColumn", true);
    setUpView(names_, model_, true);
    QItemSelectionModel* own = names_->selectionModel();
    names_->setSelectionModel(grid_->selectionModel());
    delete own;
    names_->setFocusPolicy(Qt::NoFocus);
    names_->setAutoScroll(false);
    names_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    names_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    names_->setColumnWidth(0, kNameWidth);
    nameDelegate_ = new StudentNameDelegate(grid_, names_);
    names_->setItemDelegate(nameDelegate_);
    names_->viewport()->setMouseTracking(true);
    hideGradeColumns(1, model_->columnCount() - 1);
    connect(model_, &QAbstractItemModel::columnsInserted, this,
        [this](const QModelIndex&, int first, int last) { hideGradeColumns(first, last); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { hideGradeColumns(1, model_->columnCount() - 1); });

    // The wide view leads the vertical position; the frozen one follows,
    // also after its own range changed.
    QScrollBar* leader = grid_->verticalScrollBar();
    QScrollBar* follower = names_->verticalScrollBar();
    connect(leader, &QScrollBar::valueChanged, follower, &QScrollBar::setValue);
    connect(follower, &QScrollBar::rangeChanged, this, [leader, follower] { follower->setValue(leader->value()); });
    theme::shareRowHover(grid_, names_);
    grid_->setOverlay(names_);
    names_->raise();

    connect(names_, &QAbstractItemView::clicked, this, &OverviewTable::activate);
    connect(grid_, &QAbstractItemView::activated, this, &OverviewTable::activate);
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    names_->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    setFocusProxy(grid_);
    followDecimals();
}

void OverviewTable::setGradebook(GradebookPtr gradebook)
{
    model_->setGradebook(std::move(gradebook));
}

void OverviewTable::setTerm(Term term)
{
    model_->setTerm(term);
}

void OverviewTable::setPictureStore(const PictureStore* store)
{
    nameDelegate_->setPictureStore(store);
    names_->viewport()->update();
}

bool OverviewTable::event(QEvent* event)
{
    // The scope above may only be known once the table is placed and shown.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        followDecimals();
    return QWidget::event(event);
}

bool OverviewTable::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (watched == grid_) {
        // The frozen column shows the focus of the wide view's current cell.
        if (type == QEvent::FocusIn || type == QEvent::FocusOut)
            names_->viewport()->update();
    } else if (watched == grid_->viewport()) {
        // Grade cells are read, not clicked: presses select nothing.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
            || type == QEvent::MouseButtonDblClick)
            return true;
    } else if (watched == names_->viewport()) {
        if (type == QEvent::Wheel) {
            // One scroll position for both views: the wide one scrolls.
            QCoreApplication::sendEvent(grid_->viewport(), event);
            return true;
        }
        if (type == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (names_->indexAt(at).isValid())
                names_->viewport()->setCursor(Qt::PointingHandCursor);
            else
                names_->viewport()->unsetCursor();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OverviewTable::followDecimals()
{
    model_->setDecimals(AverageFormatScope::watch(this, [this](int decimals) { model_->setDecimals(decimals); }));
}

void OverviewTable::hideGradeColumns(int first, int last)
{
    for (int column = std::max(first, 1); column <= last; ++column)
        names_->setColumnHidden(column, true);
}

void OverviewTable::activate(const QModelIndex& index)
{
    if (index.isValid() && index.column() == 0)
        emit studentActivated(index.data(OverviewModel::StudentIdRole).value<qint64>());
}

} // namespace kladdora
