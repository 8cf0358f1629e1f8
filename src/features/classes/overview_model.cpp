// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/classes/overview_model.h"

#include "domain/averages.h"
#include "domain/number_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace kladdora {

namespace {

const QString kNone = QStringLiteral("–");
const QString kSeparator = QStringLiteral(" · ");

QString gradeText(std::optional<int> grade)
{
    static const QString texts[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
        QStringLiteral("5"), QStringLiteral("6")};
    if (grade && *grade >= 1 && *grade <= 6)
        return texts[*grade - 1];
    return grade ? QString::number(*grade) : kNone;
}

// The table's columns: the students' names first, then one column per
// subject. Subject i (its index in columns_ and in every row's cells) sits
// in column i + 1.
constexpr int kNameColumn = 0;
constexpr int kFirstSubjectColumn = 1;
int columnOfSubject(int subject)
{
    return kFirstSubjectColumn + subject;
}
int subjectInColumn(int column)
{
    return column - kFirstSubjectColumn;
}

// The model counts rows, columns and cells in int, as Qt does; these read
// the vectors that hold them with such counts.
template <typename T> int count(const std::vector<T>& items)
{
    return static_cast<int>(items.size());
}
template <typename T> const T& at(const std::vector<T>& items, int i)
{
    return items[static_cast<std::size_t>(i)];
}
template <typename T> T& at(std::vector<T>& items, int i)
{
    return items[static_cast<std::size_t>(i)];
}

// Moves the element at `from` so that it ends up at index `to`.
template <typename T> void moveItem(std::vector<T>& items, int from, int to)
{
    if (to < from)
        std::rotate(items.begin() + to, items.begin() + from, items.begin() + from + 1);
    else
        std::rotate(items.begin() + from, items.begin() + from + 1, items.begin() + to + 1);
}

// Brings `current` into the order of `target` (the same ids) with as few
// single moves as possible: the ids of a longest subsequence that is already
// in the new order stay, each other one is put right after its predecessor
// in `target`, in target order. `move(from, to)` moves an item so that it
// ends up at index `to`; `current` is kept up to date.
template <typename Move>
void reorderIds(std::vector<std::int64_t> current, const std::vector<std::int64_t>& target, Move move)
{
    const int n = count(current);
    QHash<std::int64_t, int> rank;
    for (int i = 0; i < n; ++i)
        rank.insert(at(target, i), i);
    // A longest increasing subsequence of ranks, in quadratic time: classes
    // are small.
    std::vector<int> length(static_cast<std::size_t>(n), 1), previous(static_cast<std::size_t>(n), -1);
    int best = -1;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            if (rank.value(at(current, j)) < rank.value(at(current, i)) && at(length, j) + 1 > at(length, i)) {
                at(length, i) = at(length, j) + 1;
                at(previous, i) = j;
            }
        }
        if (best < 0 || at(length, i) > at(length, best))
            best = i;
    }
    QSet<std::int64_t> staying;
    for (int i = best; i >= 0; i = at(previous, i))
        staying.insert(at(current, i));

    auto indexOf = [&](std::int64_t id) {
        return static_cast<int>(std::find(current.begin(), current.end(), id) - current.begin());
    };
    for (int k = 0; k < n; ++k) {
        const std::int64_t id = at(target, k);
        if (staying.contains(id))
            continue;
        const int from = indexOf(id);
        int to = 0;
        if (k > 0) {
            const int after = indexOf(at(target, k - 1));
            to = from > after ? after + 1 : after;
        }
        if (from == to)
            continue;
        move(from, to);
        moveItem(current, from, to);
    }
}

} // namespace

bool OverviewModel::Row::sameStudent(const Row& other) const
{
    return studentId == other.studentId && name == other.name && spokenName == other.spokenName
        && avatarSeed == other.avatarSeed && picture == other.picture && inactive == other.inactive;
}

OverviewModel::OverviewModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void OverviewModel::setGradebook(GradebookPtr gradebook)
{
    if (gradebook == gradebook_)
        return;
    gradebook_ = std::move(gradebook);
    rebuild();
}

void OverviewModel::setTerm(Term term)
{
    if (term == term_)
        return;
    term_ = term;
    rebuild();
}

void OverviewModel::setDecimals(int decimals)
{
    if (decimals == decimals_)
        return;
    decimals_ = decimals;
    averageTexts_.clear();
    // Only the texts change: rework them on a copy and take over what differs.
    std::vector<Row> rows = rows_;
    for (Row& row : rows) {
        for (Cell& cell : row.cells)
            cell.averageText = averageText(cell.average);
    }
    takeValues(std::move(rows), columns_);
}

int OverviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count(rows_);
}

int OverviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kFirstSubjectColumn + count(columns_);
}

QVariant OverviewModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = at(rows_, index.row());
    switch (role) {
    case StudentIdRole:
        return QVariant::fromValue<qint64>(row.studentId);
    case InactiveRole:
        return row.inactive;
    default:
        break;
    }

    if (index.column() == kNameColumn) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return row.name;
        case Qt::AccessibleDescriptionRole:
            // What the dimmed avatar tells those who see it.
            return row.inactive ? QVariant(QStringLiteral("deaktiviert")) : QVariant();
        case AvatarSeedRole:
            return row.avatarSeed;
        case PictureRole:
            return row.picture;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
        }
    }

    const int subject = subjectInColumn(index.column());
    const Cell& cell = at(row.cells, subject);
    switch (role) {
    case Qt::DisplayRole:
        return gradeText(cell.grade);
    case AverageTextRole:
        return cell.averageText;
    case GradeOriginRole:
        return QVariant::fromValue(cell.origin);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return toolTip(cell);
    case Qt::AccessibleTextRole:
        return row.spokenName + QStringLiteral(", ") + at(columns_, subject).name + QStringLiteral(": ")
            + gradeText(cell.grade) + QStringLiteral(" (Durchschnitt ") + cell.averageText + QLatin1Char(')');
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        return {};
    }
}

QVariant OverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: // the name may be cut short in the header
    case Qt::AccessibleTextRole:
        return section == kNameColumn ? QString() : at(columns_, subjectInColumn(section)).name;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        return {};
    }
}

Qt::ItemFlags OverviewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// --- computing the values ----------------------------------------------------

void OverviewModel::rebuild()
{
    std::vector<Row> rows;
    std::vector<Column> columns;
    build(rows, columns);
    apply(std::move(rows), std::move(columns));
}

void OverviewModel::build(std::vector<Row>& rows, std::vector<Column>& columns) const
{
    rows.clear();
    columns.clear();
    if (!gradebook_)
        return;
    const QList<Subject>& subjects = gradebook_->subjects();
    columns.reserve(static_cast<std::size_t>(subjects.size()));
    for (const Subject& subject : subjects)
        columns.push_back({subject.id, subject.name});

    const QList<Student>& students = gradebook_->students();
    rows.reserve(static_cast<std::size_t>(students.size()));
    for (const Student& student : students) {
        Row row;
        row.studentId = student.id;
        row.name = student.lastName + QStringLiteral(", ") + student.firstName;
        row.spokenName = student.firstName + QLatin1Char(' ') + student.lastName;
        row.avatarSeed = student.avatarSeed;
        row.picture = student.picture.value_or(QString());
        row.inactive = !student.active;
        row.cells.reserve(static_cast<std::size_t>(subjects.size()));
        for (const Subject& subject : subjects)
            row.cells.push_back(cellFor(student, subject));
        rows.push_back(std::move(row));
    }
}

OverviewModel::Cell OverviewModel::cellFor(const Student& student, const Subject& subject) const
{
    Cell cell;
    cell.average = gradebook_->subjectAverage(student, subject, term_);
    // The gradebook's suggestion rule, applied to the average just computed
    // rather than computing it a second time.
    const std::optional<int> suggested = cell.average ? std::optional(suggestFullGrade(*cell.average)) : std::nullopt;
    if (const TermGrade* explicitGrade = gradebook_->termGrade(student, subject, term_)) {
        cell.grade = static_cast<int>(explicitGrade->grade);
        // Without a suggestion to compare with, an explicit grade differs.
        cell.origin = suggested && *suggested == cell.grade ? GradeOrigin::explicitlySet : GradeOrigin::overridden;
    } else if (suggested) {
        cell.grade = suggested;
        cell.origin = GradeOrigin::suggested;
    }
    cell.averageText = averageText(cell.average);
    return cell;
}

QString OverviewModel::averageText(std::optional<double> average) const
{
    if (!average)
        return kNone;
    // A bound for the unlikely case of very many different averages.
    constexpr qsizetype kMostTexts = 4096;
    auto it = averageTexts_.constFind(*average);
    if (it != averageTexts_.cend())
        return *it;
    if (averageTexts_.size() >= kMostTexts)
        averageTexts_.clear();
    return *averageTexts_.insert(*average, formatAverage(average, decimals_));
}

QString OverviewModel::toolTip(const Cell& cell) const
{
    QString text = QStringLiteral("Durchschnitt ") + cell.averageText;
    if (cell.origin == GradeOrigin::suggested)
        text += kSeparator + QStringLiteral("Vorschlag");
    else if (cell.origin == GradeOrigin::overridden)
        text += kSeparator + QStringLiteral("Abweichend vom Vorschlag");
    return text;
}

// --- applying them in place ----------------------------------------------------

void OverviewModel::apply(std::vector<Row> rows, std::vector<Column> columns)
{
    // Removals first, then moves, then insertions: every row and column that
    // is moved or receives inserted cells belongs to the new layout, so its
    // new values can be looked up by id. Until takeValues, the rows and
    // columns that stay keep their old values; inserted ones get their new
    // values at once.
    Layout layout(rows, columns);
    removeGone(layout);
    reorder(rows, columns);
    insertNew(layout, rows, columns);
    takeValues(std::move(rows), std::move(columns));
}

OverviewModel::Layout::Layout(const std::vector<Row>& rows, const std::vector<Column>& columns)
{
    for (int r = 0; r < count(rows); ++r)
        row.insert(at(rows, r).studentId, r);
    for (int c = 0; c < count(columns); ++c)
        column.insert(at(columns, c).subjectId, c);
}

// One block of neighbouring rows or columns at a time, from the end.
void OverviewModel::removeGone(const Layout& layout)
{
    auto gone = [&](int c) { return !layout.column.contains(at(columns_, c).subjectId); };
    for (int c = count(columns_) - 1; c >= 0; --c) {
        if (!gone(c))
            continue;
        const int last = c;
        while (c > 0 && gone(c - 1))
            --c;
        beginRemoveColumns({}, columnOfSubject(c), columnOfSubject(last));
        columns_.erase(columns_.begin() + c, columns_.begin() + last + 1);
        for (Row& row : rows_)
            row.cells.erase(row.cells.begin() + c, row.cells.begin() + last + 1);
        endRemoveColumns();
    }

    auto goneRow = [&](int r) { return !layout.row.contains(at(rows_, r).studentId); };
    for (int r = count(rows_) - 1; r >= 0; --r) {
        if (!goneRow(r))
            continue;
        const int last = r;
        while (r > 0 && goneRow(r - 1))
            --r;
        beginRemoveRows({}, r, last);
        rows_.erase(rows_.begin() + r, rows_.begin() + last + 1);
        endRemoveRows();
    }
}

// Brings the remaining rows and columns into their new relative order.
void OverviewModel::reorder(const std::vector<Row>& rows, const std::vector<Column>& columns)
{
    // Qt counts the destination of a move before the moved item is taken out.
    auto destination = [](int from, int to) { return to < from ? to : to + 1; };

    std::vector<std::int64_t> current, target;
    QSet<std::int64_t> present;
    for (const Column& column : columns_) {
        current.push_back(column.subjectId);
        present.insert(column.subjectId);
    }
    for (const Column& column : columns) {
        if (present.contains(column.subjectId))
            target.push_back(column.subjectId);
    }
    reorderIds(current, target, [&](int from, int to) {
        beginMoveColumns({}, columnOfSubject(from), columnOfSubject(from), {}, columnOfSubject(destination(from, to)));
        moveItem(columns_, from, to);
        for (Row& row : rows_)
            moveItem(row.cells, from, to);
        endMoveColumns();
    });

    current.clear();
    target.clear();
    present.clear();
    for (const Row& row : rows_) {
        current.push_back(row.studentId);
        present.insert(row.studentId);
    }
    for (const Row& row : rows) {
        if (present.contains(row.studentId))
            target.push_back(row.studentId);
    }
    reorderIds(current, target, [&](int from, int to) {
        beginMoveRows({}, from, from, {}, destination(from, to));
        moveItem(rows_, from, to);
        endMoveRows();
    });
}

// Inserts blocks of new columns, then of new rows, where they belong. The
// rows present then all stay, so the cells of an inserted column are their
// new cells; an inserted row, coming last, is the new row as it is.
void OverviewModel::insertNew(const Layout& layout, const std::vector<Row>& rows, const std::vector<Column>& columns)
{
    for (int c = 0; c < count(columns);) {
        if (c < count(columns_) && at(columns_, c).subjectId == at(columns, c).subjectId) {
            ++c;
            continue;
        }
        // The order of the others is already the new one: a mismatch is a
        // new column, and so may be the ones after it.
        int n = 1;
        while (c + n < count(columns)
            && (c >= count(columns_) || at(columns_, c).subjectId != at(columns, c + n).subjectId))
            ++n;
        beginInsertColumns({}, columnOfSubject(c), columnOfSubject(c + n - 1));
        columns_.insert(columns_.begin() + c, columns.begin() + c, columns.begin() + c + n);
        for (Row& row : rows_) {
            const Row& fresh = at(rows, layout.row.value(row.studentId));
            row.cells.insert(row.cells.begin() + c, fresh.cells.begin() + c, fresh.cells.begin() + c + n);
        }
        endInsertColumns();
        c += n;
    }

    for (int r = 0; r < count(rows);) {
        if (r < count(rows_) && at(rows_, r).studentId == at(rows, r).studentId) {
            ++r;
            continue;
        }
        int n = 1;
        while (r + n < count(rows) && (r >= count(rows_) || at(rows_, r).studentId != at(rows, r + n).studentId))
            ++n;
        beginInsertRows({}, r, r + n - 1);
        rows_.insert(rows_.begin() + r, rows.begin() + r, rows.begin() + r + n);
        endInsertRows();
        r += n;
    }
}

// Takes over the values of a layout equal to the current one and reports
// the cells and headers whose content changed, as one range each.
void OverviewModel::takeValues(std::vector<Row> rows, std::vector<Column> columns)
{
    Q_ASSERT(rows.size() == rows_.size() && columns.size() == columns_.size());
    int top = count(rows_), bottom = -1, left = columnCount(), right = -1;
    for (int r = 0; r < count(rows_); ++r) {
        const Row& was = at(rows_, r);
        const Row& now = at(rows, r);
        auto changed = [&](int column) {
            top = std::min(top, r);
            bottom = std::max(bottom, r);
            left = std::min(left, column);
            right = std::max(right, column);
        };
        if (!was.sameStudent(now))
            changed(kNameColumn);
        for (int c = 0; c < count(was.cells); ++c) {
            if (!(at(was.cells, c) == at(now.cells, c)))
                changed(columnOfSubject(c));
        }
    }
    // A renamed subject changes its header and its cells (their accessible
    // text names it).
    int first = columnCount(), last = -1;
    for (int c = 0; c < count(columns_); ++c) {
        if (at(columns_, c).name != at(columns, c).name) {
            first = std::min(first, columnOfSubject(c));
            last = columnOfSubject(c);
        }
    }
    if (last >= 0 && !rows_.empty()) {
        top = 0;
        bottom = count(rows_) - 1;
        left = std::min(left, first);
        right = std::max(right, last);
    }

    rows_ = std::move(rows);
    columns_ = std::move(columns);
    if (bottom >= 0)
        emit dataChanged(index(top, left), index(bottom, right));
    if (last >= 0)
        emit headerDataChanged(Qt::Horizontal, first, last);
}

} // namespace kladdora
