#pragma once

// Temporary stand-in until the real overview table is merged.

#include "data/gradebook/gradebook.h"
#include "domain/grading_enums.h"

#include <QWidget>

namespace kladdora {

class OverviewTable : public QWidget {
    Q_OBJECT
public:
    explicit OverviewTable(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }
    void setGradebook(GradebookPtr gradebook) { gradebook_ = std::move(gradebook); }
    void setTerm(Term term) { term_ = term; }

signals:
    void studentActivated(std::int64_t studentId);

private:
    GradebookPtr gradebook_;
    Term term_ = Term::finalTerm;
};

} // namespace kladdora
