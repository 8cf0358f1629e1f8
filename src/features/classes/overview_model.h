// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/gradebook/gradebook.h"
#include "domain/grading_enums.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kladdora {

// Every student's term grade in every subject of one gradebook, for the class
// overview: one row per student in the gradebook's order (deactivated ones
// included), column 0 the student ("Nachname, Vorname"), then one column per
// subject in the gradebook's order, headed by the subject's name.
//
// A grade cell shows the effective term grade ("1".."6", "–" without one) and
// the subject average in the average format; its tooltip and accessible
// description explain where the grade comes from.
//
// A new gradebook, term or number of decimals is applied in place, so views
// keep their scroll position, current cell and focus: when the students and
// subjects stay the same (ids and order) only dataChanged and
// headerDataChanged are emitted, for the cells and headers whose content
// changed; otherwise rows and columns are removed, moved and inserted step
// by step, never reset. All values are computed once per change and kept, so
// that painting only reads them; the texts only read when asked for
// (tooltips, accessibility) are written then.
class OverviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Where a grade cell's grade comes from.
    enum class GradeOrigin {
        none, // no explicit grade and no suggestion: "–"
        suggested, // no explicit grade: the suggestion is shown
        explicitlySet, // an explicit grade equal to the suggestion
        overridden, // an explicit grade that differs from the suggestion, or has none to compare with
    };
    Q_ENUM(GradeOrigin)

    enum Role {
        // The formatted subject average ("–" for none); grade cells only.
        AverageTextRole = Qt::UserRole + 1,
        // GradeOrigin; grade cells only.
        GradeOriginRole,
        // The student's id (qint64), in every cell.
        StudentIdRole,
        // True for a deactivated student, in every cell.
        InactiveRole,
        // The student's avatar seed and picture file name (empty for none);
        // name cells only.
        AvatarSeedRole,
        PictureRole,
    };

    explicit OverviewModel(QObject* parent = nullptr);

    void setGradebook(GradebookPtr gradebook);
    void setTerm(Term term);
    // The number of decimals of the averages (the average format).
    void setDecimals(int decimals);

    const GradebookPtr& gradebook() const { return gradebook_; }
    Term term() const { return term_; }
    int decimals() const { return decimals_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Cell {
        std::optional<double> average;
        std::optional<int> grade; // the effective term grade
        GradeOrigin origin = GradeOrigin::none;
        QString averageText; // in the current number of decimals
        bool operator==(const Cell&) const = default;
    };
    struct Row {
        std::int64_t studentId = 0;
        QString name; // "Nachname, Vorname"
        QString spokenName; // "Vorname Nachname", as a screen reader says whose cell it is
        QString avatarSeed;
        QString picture;
        bool inactive = false;
        std::vector<Cell> cells; // one per column of columns_
        bool sameStudent(const Row& other) const;
    };
    struct Column {
        std::int64_t subjectId = 0;
        QString name;
    };

    // Computes the rows and columns of the current gradebook and term and
    // applies them.
    void rebuild();
    void build(std::vector<Row>& rows, std::vector<Column>& columns) const;
    Cell cellFor(const Student& student, const Subject& subject) const;
    // The average in the current number of decimals. Formatting an average
    // exactly is not cheap, and a class has many equal ones: the texts are
    // kept.
    QString averageText(std::optional<double> average) const;
    QString toolTip(const Cell& cell) const;

    // The positions of the students and subjects in a new layout, by id.
    struct Layout {
        Layout(const std::vector<Row>& rows, const std::vector<Column>& columns);
        QHash<std::int64_t, int> row;
        QHash<std::int64_t, int> column;
    };

    // Brings rows_ and columns_ to the given layout with removals, moves and
    // insertions, then takes over its values.
    void apply(std::vector<Row> rows, std::vector<Column> columns);
    void removeGone(const Layout& layout);
    void reorder(const std::vector<Row>& rows, const std::vector<Column>& columns);
    void insertNew(const Layout& layout, const std::vector<Row>& rows, const std::vector<Column>& columns);
    void takeValues(std::vector<Row> rows, std::vector<Column> columns);

    GradebookPtr gradebook_;
    Term term_ = Term::finalTerm;
    int decimals_ = 1;
    std::vector<Row> rows_;
    std::vector<Column> columns_;
    mutable QHash<double, QString> averageTexts_;
};

} // namespace kladdora
