// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a screen asks for when the teacher wants a report. The screens that
// offer a report (class, exam, student) do not build it themselves: the shell
// hands them an `OpenReport` that opens the report dialog, and a screen
// without one shows its report action disabled.

#include <QStringList>

#include <cstdint>
#include <functional>

class QWidget;

namespace kladdora {

struct ReportRequest {
    enum class Kind {
        classOverview, // every student's term grades; the term is chosen in the dialog
        examResults, // `itemId` is the exam's id
        studentReport, // `itemId` is the student's id
    };

    Kind kind = Kind::classOverview;
    std::int64_t classId = 0;
    std::int64_t itemId = 0;
    // The texts the file name is made of, for example {"Übersicht", "7b"}.
    QStringList fileNameParts;
};

// Opens the report dialog for `request`, modal over the window of `parent`.
using OpenReport = std::function<void(QWidget* parent, const ReportRequest& request)>;

} // namespace kladdora
