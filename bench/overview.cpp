// SPDX-License-Identifier: GPL-3.0-or-later
// The class overview table on the large class, shown at 1280 × 720:
//   (a) a new gradebook with one changed grade applied to the shown table,
//       then its visible cells painted;
//   (b) a term switch, then the same paint;
//   (c) the floor: a new table given the gradebook and painted once.
// Painting is forced with QWidget::grab(), which paints the whole table.
// The parts (the model update alone, the paint alone) and the update as the
// event loop paints it (only the changed region) are measured beside them.
//
// With --png=DIR the program first writes pictures of the table to DIR
// (overview-1280.png, overview-1280-right.png, overview-900-right.png,
// overview-900-focus.png, overview-900-focus-grade.png) for a look by eye,
// with the fourth subject renamed to a name too long for its column.

#include "features/classes/overview_table.h"
#include "testkit/class_data_env.h"
#include "testkit/class_fixture.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

const QSize kSize(1280, 720);

struct LargeClass {
    testkit::ClassDataEnv env;
    ClassFixture fixture;
    GradebookPtr book; // as built
    GradebookPtr changed; // the same with one grade changed
};

LargeClass* large = nullptr;

// A shown table of the large class in its own window.
std::unique_ptr<OverviewTable> shownTable(QSize size = kSize)
{
    auto table = std::make_unique<OverviewTable>();
    table->resize(size);
    table->setGradebook(large->book);
    table->show();
    QCoreApplication::processEvents();
    return table;
}

void newGradebook(benchmark::State& state)
{
    const auto table = shownTable();
    int i = 0;
    for (auto _ : state) {
        table->setGradebook(i++ % 2 == 0 ? large->changed : large->book);
        benchmark::DoNotOptimize(table->grab());
    }
}

void termSwitch(benchmark::State& state)
{
    const auto table = shownTable();
    int i = 0;
    for (auto _ : state) {
        table->setTerm(i++ % 2 == 0 ? Term::midterm : Term::finalTerm);
        benchmark::DoNotOptimize(table->grab());
    }
}

void firstPaint(benchmark::State& state)
{
    QWidget window;
    window.resize(kSize);
    window.show();
    for (auto _ : state) {
        auto* table = new OverviewTable(&window);
        table->resize(kSize);
        table->setGradebook(large->book);
        table->show();
        benchmark::DoNotOptimize(table->grab());
        delete table;
    }
}

// The parts of (a) and (b).
void newGradebookModelOnly(benchmark::State& state)
{
    const auto table = shownTable();
    int i = 0;
    for (auto _ : state)
        table->setGradebook(i++ % 2 == 0 ? large->changed : large->book);
    QCoreApplication::processEvents();
}

void termSwitchModelOnly(benchmark::State& state)
{
    const auto table = shownTable();
    int i = 0;
    for (auto _ : state)
        table->setTerm(i++ % 2 == 0 ? Term::midterm : Term::finalTerm);
    QCoreApplication::processEvents();
}

void paintOnly(benchmark::State& state)
{
    const auto table = shownTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(table->grab());
}

// (a) as the program runs it: the event loop repaints what changed.
void newGradebookEventLoop(benchmark::State& state)
{
    const auto table = shownTable();
    int i = 0;
    for (auto _ : state) {
        table->setGradebook(i++ % 2 == 0 ? large->changed : large->book);
        QCoreApplication::processEvents();
    }
}

void writePictures(const QString& directory, GradebookPtr book)
{
    QDir().mkpath(directory);
    auto save = [&](QWidget* widget, const char* name) {
        const QString file = QDir(directory).filePath(QString::fromLatin1(name));
        widget->grab().save(file);
        std::fprintf(stderr, "wrote %s\n", qPrintable(file));
    };
    auto scrollRight = [](OverviewTable* table) {
        QScrollBar* bar = table->findChild<QTableView*>(QStringLiteral("overviewGrid"))->horizontalScrollBar();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    };
    {
        const auto table = shownTable();
        table->setGradebook(book);
        save(table.get(), "overview-1280.png");
        scrollRight(table.get());
        save(table.get(), "overview-1280-right.png");
    }
    {
        const auto table = shownTable(QSize(900, 720));
        table->setGradebook(book);
        scrollRight(table.get());
        save(table.get(), "overview-900-right.png");
        // The keyboard's current cell, in the frozen column and beside it.
        auto* grid = table->findChild<QTableView*>(QStringLiteral("overviewGrid"));
        table->activateWindow();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(2, 0));
        QCoreApplication::processEvents();
        save(table.get(), "overview-900-focus.png");
        grid->setCurrentIndex(grid->model()->index(3, 10));
        QCoreApplication::processEvents();
        save(table.get(), "overview-900-focus-grade.png");
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication app(argc, argv);
    theme::apply(app);

    QString pictures;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--png=", 6) == 0) {
            pictures = QString::fromLocal8Bit(argv[i] + 6);
            for (int j = i; j < argc - 1; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    auto data = std::make_unique<LargeClass>();
    data->fixture = ClassFixtureBuilder(data->env.writer, data->env.checkpoints).build(ClassFixtureSize::large());
    data->book = Gradebook::build(data->env.capture(data->fixture.classId));
    // One grade of the first student in the first exam, changed.
    const auto examId = data->fixture.examIds.first();
    const auto studentId = data->fixture.studentIds.first();
    const auto before = Gradebook::gradeOf(data->book->entry(examId, studentId));
    await(data->env.exams->setGrade(
        examId, studentId, before && before->value() == 1 ? Grade(5, Tendency::minus) : Grade(1, Tendency::plus)));
    data->changed = Gradebook::build(data->env.capture(data->fixture.classId));
    large = data.get();

    if (!pictures.isEmpty()) {
        // With a subject name too long for its column.
        const auto subject = data->fixture.subjectIds[3];
        const QString name = data->book->subject(subject)->name;
        await(data->env.subjects->renameSubject(subject, QStringLiteral("Naturwissenschaften")));
        writePictures(pictures, Gradebook::build(data->env.capture(data->fixture.classId)));
        await(data->env.subjects->renameSubject(subject, name));
    }

    for (const auto& [name, run] : {std::pair {"Overview/a_NewGradebookAndPaint", &newGradebook},
             {"Overview/b_TermSwitchAndPaint", &termSwitch}, {"Overview/c_FirstPaintFloor", &firstPaint},
             {"Overview/Parts/NewGradebookModelOnly", &newGradebookModelOnly},
             {"Overview/Parts/TermSwitchModelOnly", &termSwitchModelOnly}, {"Overview/Parts/PaintOnly", &paintOnly},
             {"Overview/Parts/NewGradebookEventLoopRepaint", &newGradebookEventLoop}}) {
        benchmark::RegisterBenchmark(name, run)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    large = nullptr;
    data.reset();
    return 0;
}
