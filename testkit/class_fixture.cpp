// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/class_fixture.h"

#include "data/providers/services.h"
#include "data/repositories/class_repository.h"
#include "data/repositories/exam_repository.h"
#include "data/repositories/student_repository.h"
#include "data/repositories/subject_repository.h"
#include "domain/distribution.h"
#include "domain/grade.h"
#include "testkit/await.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <tuple>

namespace kladdora::testkit {

namespace {

// Fills a database with an invented school class, using the repositories and the class writer it
// is handed. A size, preset or custom, goes into build(), which creates the class, its students,
// the subjects with their tracks, the exams with results, then term grades and deactivations,
// waiting for each write because later rows need the ids of earlier ones. One random generator,
// seeded from the size, supplies the draws, so adding, removing or reordering a draw changes what
// is drawn after it. The id lists in the returned fixture keep creation order, and build() itself
// relies on that.
const std::array firstNames {"Anna", "Ben", "Clara", "David", "Emma", "Felix", "Greta", "Hannah", "Jonas", "Julia",
    "Karl", "Lea", "Leon", "Lina", "Lukas", "Marie", "Max", "Mia", "Noah", "Paul", "Sophie", "Tim", "Lena", "Finn",
    "Ida", "Elias", "Mila", "Jakob", "Emilia", "Moritz", "Frieda", "Henri", "Luise", "Matteo", "Charlotte", "Oskar",
    "Johanna", "Theo"};
const std::array lastNames {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker", "Schulz",
    "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf", "Schröder", "Neumann", "Schwarz", "Zimmermann",
    "Braun", "Krüger", "Hofmann", "Hartmann", "Lange", "Schmitt", "Werner", "Schmitz", "Krause", "Meier", "Lehmann",
    "Schmid", "Schulze", "Maier", "Köhler", "Herrmann", "König", "Walter", "Mayer", "Huber", "Kaiser", "Fuchs"};
const std::array subjectNames {"Mathematik", "Deutsch", "Englisch", "Biologie", "Geschichte", "Physik", "Chemie",
    "Erdkunde", "Kunst", "Musik", "Sport", "Religion", "Französisch", "Latein", "Informatik", "Politik"};

struct TrackKind {
    const char* name;
    double weight;
    bool points; // graded in points with the standard key
};
// Indexed by a track's position within its subject: with three tracks per subject, Projekte is not
// reached.
const std::array trackKinds {TrackKind {"Schriftlich", 2.0, true}, TrackKind {"Mündlich", 1.0, false},
    TrackKind {"Tests", 1.0, true}, TrackKind {"Projekte", 0.5, false}};
// Chosen by track plus exam index: track 3, exam 4 gives index 7 % 5 = 2, a total of 50. All are
// whole numbers, so a score rounded to half points cannot end up above the total.
const std::array totals {30.0, 40.0, 50.0, 24.0, 60.0};

// The i-th name of the list; past its end the names come again with a number.
QString pick(const auto& list, int i)
{
    const auto n = static_cast<int>(list.size());
    const QString name = QString::fromUtf8(list[static_cast<std::size_t>(i % n)]);
    // With the 16 subject names, i = 15 is "Politik", 16 is "Mathematik 2" and 32 is "Mathematik
    // 3", so names within a class stay distinct.
    return i < n ? name : name + QLatin1Char(' ') + QString::number(i / n + 1);
}

// Takes its twelve characters from the caller's generator, so the text repeats with the seed and
// each call moves the shared sequence on.
QString seedText(std::mt19937& rng)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Both bounds are inclusive: 35 is the index of 'z', which keeps the terminating null out.
    std::uniform_int_distribution<int> digit(0, 35);
    QString seed;
    for (int i = 0; i < 12; ++i)
        seed.append(QLatin1Char(digits[digit(rng)]));
    return seed;
}

// Ability plus scatter can leave the range: 0.97 + 0.09 becomes 1, which keeps points within an
// exam's total.
double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

} // namespace

ClassFixtureSize ClassFixtureSize::small()
{
    ClassFixtureSize size;
    size.students = 6;
    size.subjects = 2;
    size.tracksPerSubject = 2;
    size.examsPerTrack = 2;
    size.termGrades = 2;
    size.checkpoints = 2;
    size.absentShare = 0.1;
    return size;
}

// Comes to 12 × 3 = 36 tracks with 432 exams and, for 35 students, 15,120 results, absences
// included.
ClassFixtureSize ClassFixtureSize::large()
{
    ClassFixtureSize size;
    size.students = 35;
    size.deactivatedStudents = 1;
    size.subjects = 12;
    size.tracksPerSubject = 3;
    size.examsPerTrack = 12;
    size.termGrades = 8;
    size.checkpoints = 30;
    return size;
}

// The small class with eleven given names instead of drawn ones, stored as last name, first name
// and deliberately unsorted. They cover umlauts, ß, lower-case initials and a shared last name. A
// change here needs the same change in germanNamesInOrder().
ClassFixtureSize ClassFixtureSize::germanNames()
{
    ClassFixtureSize size = small();
    size.deactivatedStudents = 0;
    size.names = {{QStringLiteral("Zimmermann"), QStringLiteral("Ida")},
        {QStringLiteral("Özdemir"), QStringLiteral("Deniz")}, {QStringLiteral("Strauß"), QStringLiteral("Lena")},
        {QStringLiteral("öde"), QStringLiteral("Emil")}, {QStringLiteral("Adler"), QStringLiteral("Anna")},
        {QStringLiteral("van der Berg"), QStringLiteral("Jonas")}, {QStringLiteral("Krüger"), QStringLiteral("Clara")},
        {QStringLiteral("Strauß"), QStringLiteral("Jakob")}, {QStringLiteral("Ölz"), QStringLiteral("Frieda")},
        {QStringLiteral("Köhler"), QStringLiteral("Ben")}, {QStringLiteral("Straub"), QStringLiteral("Greta")}};
    size.students = static_cast<int>(size.names.size());
    return size;
}

// The same eleven students in the expected order: case is ignored, ö sorts like o, ß like ss (so
// Straub precedes Strauß), "van der Berg" stands under v, and equal last names are ordered by
// first name.
QStringList germanNamesInOrder()
{
    return {QStringLiteral("Adler, Anna"), QStringLiteral("Köhler, Ben"), QStringLiteral("Krüger, Clara"),
        QStringLiteral("öde, Emil"), QStringLiteral("Ölz, Frieda"), QStringLiteral("Özdemir, Deniz"),
        QStringLiteral("Straub, Greta"), QStringLiteral("Strauß, Jakob"), QStringLiteral("Strauß, Lena"),
        QStringLiteral("van der Berg, Jonas"), QStringLiteral("Zimmermann, Ida")};
}

ClassFixtureBuilder::ClassFixtureBuilder(
    std::shared_ptr<ClassWriter> writer, std::shared_ptr<CheckpointService> checkpoints)
    : writer_(std::move(writer))
    , checkpoints_(std::move(checkpoints))
{
}

ClassFixtureBuilder::ClassFixtureBuilder(const Services& services)
    : ClassFixtureBuilder(services.classWriter, services.checkpointService)
{
}

// Each call starts a new generator and adds another class; the builder keeps no progress between
// calls. An error from an awaited write leaves the function, and what was committed before it
// stays in the database.
ClassFixture ClassFixtureBuilder::build(const ClassFixtureSize& requested) const
{
    ClassFixtureSize size = requested;
    // Given names override the requested number of students, so indexing `names` by student below
    // stays in range.
    if (!size.names.isEmpty())
        size.students = static_cast<int>(size.names.size());
    const auto database = writer_->database();
    ClassRepository classes(database, writer_, checkpoints_);
    StudentRepository students(database, writer_);
    SubjectRepository subjects(database, writer_);
    ExamRepository exams(database, writer_);
    std::mt19937 rng(size.seed);

    ClassFixture fixture;
    fixture.classId = await(classes.create(size.name, size.startYear));

    // Students, each with an ability that their results scatter around.
    std::vector<double> ability;
    std::normal_distribution<double> abilities(0.68, 0.14);
    std::uniform_int_distribution<int> anyFirst(0, static_cast<int>(firstNames.size()) - 1);
    std::uniform_int_distribution<int> anyLast(0, static_cast<int>(lastNames.size()) - 1);
    for (int i = 0; i < size.students; ++i) {
        StudentFields fields;
        // Names are drawn even when given ones replace them just below, so the avatar seeds and
        // abilities that follow do not depend on which kind is used.
        fields.firstName = QString::fromUtf8(firstNames[static_cast<std::size_t>(anyFirst(rng))]);
        fields.lastName = QString::fromUtf8(lastNames[static_cast<std::size_t>(anyLast(rng))]);
        if (!size.names.isEmpty())
            std::tie(fields.lastName, fields.firstName) = size.names[i];
        fields.avatarSeed = seedText(rng);
        fixture.studentIds.append(await(students.create(fixture.classId, fields)));
        ability.push_back(std::clamp(abilities(rng), 0.15, 1.0));
    }

    // Subjects and tracks.
    for (int s = 0; s < size.subjects; ++s) {
        const std::int64_t subjectId = await(subjects.createSubject(fixture.classId, pick(subjectNames, s)));
        fixture.subjectIds.append(subjectId);
        for (int t = 0; t < size.tracksPerSubject; ++t) {
            const double weight = trackKinds[static_cast<std::size_t>(t) % trackKinds.size()].weight;
            // pick() needs a plain list of names, so they are copied out of the kinds. A fifth
            // track would take the first kind's weight and be called "Schriftlich 2".
            std::array<const char*, trackKinds.size()> names;
            std::transform(
                trackKinds.begin(), trackKinds.end(), names.begin(), [](const TrackKind& k) { return k.name; });
            fixture.trackIds.append(await(subjects.createTrack(subjectId, pick(names, t), weight)));
        }
    }

    // Exams with results: one transaction per track. Checkpoints are taken at
    // even steps in between, so their payloads grow like a real class's.
    const QList<double> standard(standardBounds.begin(), standardBounds.end());
    const QDate firstDay(static_cast<int>(size.startYear), 9, 15);
    const qint64 schoolDays = firstDay.daysTo(QDate(static_cast<int>(size.startYear) + 1, 7, 10));
    std::normal_distribution<double> scatter(0.0, 0.09);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> anyTendency(-1, 1);
    const int trackCount = static_cast<int>(fixture.trackIds.size());
    int checkpointsTaken = 0;
    // Brings the number of checkpoints up to `due`, and does nothing when that many exist.
    // Automatic and manual ones alternate, starting with a session start; the second is manual and
    // labelled "Stand 2".
    auto takeCheckpoints = [&](int due) {
        for (; checkpointsTaken < due; ++checkpointsTaken) {
            const bool manual = checkpointsTaken % 2 == 1;
            fixture.checkpointIds.append(await(
                checkpoints_->create(fixture.classId, manual ? CheckpointKind::manual : CheckpointKind::sessionStart,
                    manual ? std::optional(QStringLiteral("Stand %1").arg(checkpointsTaken + 1)) : std::nullopt)));
        }
    };
    for (int t = 0; t < trackCount; ++t) {
        const std::int64_t trackId = fixture.trackIds[t];
        // trackIds runs subject by subject, so the remainder recovers the track's position: with
        // three per subject, track 7 is at position 1, Mündlich. This must match the index used
        // when the track was created.
        const TrackKind& kind = trackKinds[static_cast<std::size_t>(t % size.tracksPerSubject) % trackKinds.size()];
        // Drawn here, on this thread, so the class does not depend on timing.
        struct Result {
            std::int64_t studentId;
            bool absent;
            double share;
            int tendency;
        };
        std::vector<std::vector<Result>> results(static_cast<std::size_t>(size.examsPerTrack));
        std::vector<double> examTotals;
        for (int e = 0; e < size.examsPerTrack; ++e) {
            examTotals.push_back(totals[static_cast<std::size_t>(t + e) % totals.size()]);
            for (int i = 0; i < size.students; ++i) {
                // Absent students use up a share and a tendency as well, so changing absentShare
                // does not shift the other students' results.
                const bool absent = unit(rng) < size.absentShare;
                const double share = clamp01(ability[static_cast<std::size_t>(i)] + scatter(rng));
                results[static_cast<std::size_t>(e)].push_back(
                    {fixture.studentIds[i], absent, share, anyTendency(rng)});
            }
        }
        // The lambda refers to local variables of this loop, so the write has to be awaited before
        // they go out of scope.
        const auto examIds = await(writer_->write(fixture.classId, [&](SqlContext& ctx) {
            QList<std::int64_t> ids;
            for (int e = 0; e < size.examsPerTrack; ++e) {
                // Spreads the exams from the first day to the last. With 298 days and 12 exams,
                // the second falls on day 298 * 1 / 11 = 27 and the last on day 298. A single exam
                // takes day 0, which avoids dividing by zero.
                const qint64 day = size.examsPerTrack > 1 ? schoolDays * e / (size.examsPerTrack - 1) : 0;
                const QDateTime date(firstDay.addDays(day), QTime(0, 0));
                const std::int64_t examId
                    = ExamRepository::create(ctx, trackId, date, ExamRepository::nextName(ctx, trackId));
                ids.append(examId);
                const double total = examTotals[static_cast<std::size_t>(e)];
                if (kind.points)
                    ExamRepository::switchToPoints(ctx, examId, standard, total);
                // Direct grades follow the standard key on a scale of 100.
                const Distribution direct {100.0, standardBounds};
                for (const Result& r : results[static_cast<std::size_t>(e)]) {
                    if (r.absent) {
                        ExamRepository::setAbsent(ctx, examId, r.studentId, true);
                    } else if (kind.points) {
                        // Rounds to half points: a share of 0.68 of 30 is 20.4, doubled 40.8,
                        // rounded 41, stored as 20.5.
                        ExamRepository::setPoints(ctx, examId, r.studentId, std::round(r.share * total * 2) / 2);
                    } else {
                        const int value = direct.gradeFor(std::round(r.share * 200) / 2);
                        // A 6 carries no tendency. Otherwise the drawn -1, 0 or 1 is cast
                        // directly, so this depends on the numeric values of Tendency.
                        const auto tendency = value == 6 ? Tendency::none : static_cast<Tendency>(r.tendency);
                        ExamRepository::setGrade(ctx, examId, r.studentId, Grade(value, tendency));
                    }
                }
            }
            return ids;
        }));
        fixture.examIds.append(examIds);
        // The share of checkpoints due after this track, rounded down: with 30 over 36 tracks,
        // none after the first, one after the second, five after the sixth and all 30 after the
        // last.
        takeCheckpoints(
            trackCount == 0 ? 0 : static_cast<int>((static_cast<std::int64_t>(t) + 1) * size.checkpoints / trackCount));
    }
    // Only has work to do when the class has no tracks, since the loop above then never ran.
    takeCheckpoints(size.checkpoints);

    // A few explicit term grades.
    std::set<std::tuple<int, int, int>> taken;
    // The distributions below need an upper bound of at least 0, hence the check for an empty
    // class.
    if (size.students > 0 && size.subjects > 0) {
        std::uniform_int_distribution<int> anyStudent(0, size.students - 1);
        std::uniform_int_distribution<int> anySubject(0, size.subjects - 1);
        std::uniform_int_distribution<int> anyGrade(1, 6);
        std::uniform_int_distribution<int> anyTerm(0, 1);
        // Every student, subject and term combination, 6 * 2 * 2 = 24 for the small class. Without
        // this cap, asking for more would loop forever, because repeated combinations are drawn
        // again.
        const int possible = size.students * size.subjects * 2;
        while (static_cast<int>(taken.size()) < std::min(size.termGrades, possible)) {
            const auto key = std::make_tuple(anyStudent(rng), anySubject(rng), anyTerm(rng));
            if (!taken.insert(key).second)
                continue;
            await(exams.setTermGrade(fixture.classId, fixture.studentIds[std::get<0>(key)],
                fixture.subjectIds[std::get<1>(key)], std::get<2>(key) == 0 ? Term::midterm : Term::finalTerm,
                anyGrade(rng)));
        }
    }

    // The last students are deactivated, and only now, so they have results like everyone else.
    // Asking for more than there are deactivates all.
    for (int i = std::max(0, size.students - size.deactivatedStudents); i < size.students; ++i)
        await(students.setActive(fixture.studentIds[i], false));
    return fixture;
}

} // namespace kladdora::testkit
