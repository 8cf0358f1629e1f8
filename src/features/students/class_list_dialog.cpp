// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/students/class_list_dialog.h"

#include "domain/name_order.h"
#include "l10n/app_localizations.h"
#include "ui/framework/modal_result.h"
#include "ui/framework/when_done.h"
#include "ui/platform/file_dialogs.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <set>

namespace kladdora {

namespace {

constexpr int kWidth = 640;
constexpr int kContentWidth = kWidth - 2 * 24;
constexpr int kPreviewRowHeight = 28;
constexpr int kPreviewMinHeight = 152; // the header and four rows
constexpr int kPreviewExtraRows = 8;
// Kept free between the dialog and the edges of the window above it.
constexpr int kWindowMargin = 40;
// A class list is a few kilobytes; anything this large is another file.
constexpr qint64 kMaxFileBytes = 1024 * 1024;
// Far more than a class has, even a whole year's list.
constexpr int kMaxLines = 2000;
constexpr int kReadDelayMs = 150;

QString tooLongText()
{
    return QStringLiteral("Die Liste hat mehr als %L1 Zeilen und wird nicht gelesen. Bitte nur die Namen einer Klasse "
                          "einfügen.")
        .arg(kMaxLines);
}

enum Column { lineColumn, lastNameColumn, firstNameColumn, noteColumn, columnCount };

const QString fileUnreadable = QStringLiteral("Die Datei konnte nicht gelesen werden.");
const QString fileTooLarge = QStringLiteral("Die Datei ist zu groß für eine Klassenliste.");
const QString fileKind = QStringLiteral("Nur CSV- und Textdateien (.csv, .txt) können gelesen werden.");

// The text of a class-list file, or why there is none. Runs off the UI
// thread.
struct LoadedFile {
    std::optional<QString> text;
    QString error;
};

LoadedFile readListFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("txt"))
        return {std::nullopt, fileKind};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, fileUnreadable};
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, fileUnreadable};
    if (bytes.size() > kMaxFileBytes)
        return {std::nullopt, fileTooLarge};
    return {decodeClassListFile(bytes), {}};
}

// The first local file among dragged or pasted data, if any.
std::optional<QString> localFileOf(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return std::nullopt;
}

// The text area: a file dropped or pasted onto it is loaded instead of
// having its address inserted.
class ListTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ListTextEdit(QWidget* parent)
        : QPlainTextEdit(parent)
    {
    }

signals:
    // A local file was dropped or pasted; its text is not inserted.
    void fileDropped(const QString& path);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        return localFileOf(source) || QPlainTextEdit::canInsertFromMimeData(source);
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        if (const auto file = localFileOf(source))
            emit fileDropped(*file);
        else
            QPlainTextEdit::insertFromMimeData(source);
    }
};

// Names to look up among many, the same when the name order finds them
// equal (they differ at most in case).
struct Name {
    QString last;
    QString first;
};
struct InNameOrder {
    bool operator()(const Name& a, const Name& b) const
    {
        return comparePersons(a.last, a.first, 0, b.last, b.first, 0) < 0;
    }
};
using NameSet = std::set<Name, InNameOrder>;

QTableWidgetItem* item(const QString& text, const QColor& color = theme::color::text)
{
    auto* cell = new QTableWidgetItem(text);
    cell->setForeground(color);
    cell->setToolTip(text);
    return cell;
}

QString summaryOf(qsizetype students, qsizetype refused)
{
    const auto& l10n = AppLocalizations::of();
    if (refused > 0) {
        const QString lines = refused == 1 ? QStringLiteral("1 Zeile kann nicht gelesen werden")
                                           : QStringLiteral("%1 Zeilen können nicht gelesen werden").arg(refused);
        return lines + QStringLiteral(" – bitte korrigieren oder entfernen.");
    }
    if (students == 0)
        return QStringLiteral("Noch keine Namen.");
    return l10n.studentCount(int(students))
        + (students == 1 ? QStringLiteral(" wird angelegt.") : QStringLiteral(" werden angelegt."));
}

} // namespace

ClassListDialog::ClassListDialog(const QList<Student>& existing, QWidget* parent)
    : AppDialog(QStringLiteral("Liste einfügen"), parent)
    , existing_(existing)
{
    setObjectName(QStringLiteral("classListDialog"));
    setMaximumWidth(kWidth);
    setAcceptDrops(true);
    const auto& l10n = AppLocalizations::of();

    auto* text = new ListTextEdit(this);
    connect(text, &ListTextEdit::fileDropped, this, &ClassListDialog::loadFile);
    text_ = text;
    text_->setObjectName(QStringLiteral("classListText"));
    text_->setAccessibleName(QStringLiteral("Klassenliste"));
    text_->setPlaceholderText(QStringLiteral("Müller, Anna\nJan van der Berg\n…\noder eine CSV- oder Textdatei "
                                             "hierher ziehen"));
    text_->setMinimumWidth(kContentWidth);
    text_->setFixedHeight(theme::scaled(100));
    // Tab leaves the text, as everywhere in a form; pasted tabs stay.
    text_->setTabChangesFocus(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Read once the typing pauses, not at every keystroke: a long list
    // takes a moment to read and to show.
    debounce_ = new QTimer(this);
    debounce_->setObjectName(QStringLiteral("classListReadDelay"));
    debounce_->setSingleShot(true);
    debounce_->setInterval(kReadDelayMs);
    connect(debounce_, &QTimer::timeout, this, &ClassListDialog::readText);
    connect(text_, &QPlainTextEdit::textChanged, debounce_, qOverload<>(&QTimer::start));

    chooseFile_ = makeButton(QStringLiteral("Datei wählen …"), theme::ButtonKind::outlined);
    chooseFile_->setParent(this);
    chooseFile_->setObjectName(QStringLiteral("chooseFileButton"));
    chooseFile_->setProperty("compact", true);
    connect(chooseFile_, &QPushButton::clicked, this, &ClassListDialog::chooseFile);

    fileError_ = new QLabel(this);
    fileError_->setObjectName(QStringLiteral("classListFileError"));
    fileError_->setWordWrap(true);
    theme::setTextStyle(fileError_, theme::TextStyle::small);
    theme::setDestructive(fileError_);
    fileError_->hide();

    preview_ = new QTableWidget(0, columnCount, this);
    preview_->setObjectName(QStringLiteral("classListPreview"));
    preview_->setAccessibleName(QStringLiteral("Vorschau"));
    preview_->setHorizontalHeaderLabels(
        {QStringLiteral("Zeile"), QStringLiteral("Nachname"), QStringLiteral("Vorname"), QStringLiteral("Hinweis")});
    preview_->verticalHeader()->hide();
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_->setSelectionMode(QAbstractItemView::NoSelection);
    preview_->setFocusPolicy(Qt::NoFocus);
    preview_->setWordWrap(false);
    preview_->setTextElideMode(Qt::ElideRight);
    preview_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    preview_->horizontalHeader()->setStretchLastSection(true);
    preview_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    preview_->setShowGrid(false);
    preview_->setColumnWidth(lineColumn, 60);
    preview_->setColumnWidth(lastNameColumn, 150);
    preview_->setColumnWidth(firstNameColumn, 120);
    preview_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    preview_->verticalHeader()->setMinimumSectionSize(24);
    preview_->verticalHeader()->setDefaultSectionSize(theme::scaled(kPreviewRowHeight));
    // Four rows at least; the dialog gives it whatever height the window
    // has to spare (see fitHeight).
    preview_->setMinimumHeight(kPreviewMinHeight);
    preview_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    preview_->setMinimumWidth(kContentWidth);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("classListSummary"));
    summary_->setWordWrap(true);

    auto* rules = new QLabel(classListRules(), this);
    rules->setObjectName(QStringLiteral("classListRules"));
    rules->setWordWrap(true);
    theme::setTextStyle(rules, theme::TextStyle::smallMuted);

    auto* textHeader = new QHBoxLayout;
    textHeader->setContentsMargins(0, 0, 0, 0);
    textHeader->addWidget(fieldLabel(QStringLiteral("Namen"), text_), 0, Qt::AlignBottom);
    textHeader->addStretch(1);
    textHeader->addWidget(chooseFile_);

    QVBoxLayout* content = contentLayout();
    content->setSpacing(0);
    content->addSpacing(4);
    content->addLayout(textHeader);
    content->addSpacing(6);
    content->addWidget(text_);
    content->addSpacing(4);
    content->addWidget(fileError_);
    content->addSpacing(2);
    content->addWidget(rules);
    content->addSpacing(12);
    content->addWidget(fieldLabel(QStringLiteral("Vorschau"), preview_));
    content->addSpacing(6);
    content->addWidget(preview_, 1);
    content->addSpacing(8);
    content->addWidget(summary_);

    auto* cancel = addButton(l10n.cancel(), theme::ButtonKind::outlined, &QDialog::reject);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    confirm_ = addButton(
        QStringLiteral("Anlegen"), theme::ButtonKind::primary, [this] { submit(); }, true);
    confirm_->setObjectName(QStringLiteral("confirmButton"));
    confirm_->setToolTip(QStringLiteral("Strg+Eingabe"));
    // The file button stands in the row above the text: Tab reads it first.
    QWidget::setTabOrder(chooseFile_, text_);

    // Enter makes a new line in the text; Ctrl+Enter confirms from there.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        connect(shortcut, &QShortcut::activated, this, &ClassListDialog::submit);
    }

    readText();
}

void ClassListDialog::showEvent(QShowEvent* event)
{
    AppDialog::showEvent(event);
    if (!event->spontaneous()) {
        text_->setFocus(Qt::OtherFocusReason);
        fitHeight();
    }
}

void ClassListDialog::fitHeight()
{
    // The minimum size the layout sets does not know how many lines the
    // wrapped texts take at the dialog's width; without this they would be
    // squeezed under the preview.
    int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height();
    // Beyond that, the preview grows by up to kPreviewExtraRows rows, as far
    // as the window above leaves room, so a pasted list can be checked
    // without scrolling row by row.
    if (const QWidget* above = parentWidget() ? parentWidget()->window() : nullptr) {
        const int room = above->height() - 2 * kWindowMargin;
        needed = std::max(needed, std::min(room, needed + kPreviewExtraRows * theme::scaled(kPreviewRowHeight)));
    }
    if (needed > height())
        resize(width(), needed);
}

void ClassListDialog::dragEnterEvent(QDragEnterEvent* event)
{
    if (localFileOf(event->mimeData()))
        event->acceptProposedAction();
}

void ClassListDialog::dropEvent(QDropEvent* event)
{
    if (const auto file = localFileOf(event->mimeData())) {
        event->acceptProposedAction();
        loadFile(*file);
    }
}

void ClassListDialog::submit()
{
    // What was typed last counts, also right after the last keystroke.
    if (debounce_->isActive())
        readText();
    if (!confirm_->isEnabled())
        return;
    confirmed_ = reading_.students();
    accept();
}

void ClassListDialog::chooseFile()
{
    const auto dialogs = fileDialogs();
    if (!dialogs) {
        setFileError(fileDialogsUnavailableText());
        return;
    }
    const auto chosen = dialogs->openFile(this, QStringLiteral("Klassenliste wählen"), QStringLiteral("Klassenlisten"),
        {"*.csv", "*.txt"}, documentsFolder());
    whenDone(this, chosen, [this](const std::optional<QString>& path) {
        if (path)
            loadFile(*path);
    });
}

void ClassListDialog::loadFile(const QString& path)
{
    if (loading_)
        return;
    loading_ = true;
    chooseFile_->setEnabled(false);
    updateConfirm();
    whenDone(this, QtConcurrent::run(readListFile, path), [this](const LoadedFile& file) {
        loading_ = false;
        chooseFile_->setEnabled(true);
        if (file.text) {
            setFileError({});
            text_->setPlainText(*file.text);
            readText();
        } else {
            setFileError(file.error);
        }
        updateConfirm();
    });
}

void ClassListDialog::readText()
{
    debounce_->stop();
    // A text far longer than any class list is not read at all: reading and
    // showing it would hold the window for a long time.
    tooLong_ = text_->document()->blockCount() > kMaxLines;
    reading_ = tooLong_ ? ClassListReading {} : readClassList(text_->toPlainText());
    showPreview();
    updateConfirm();
}

void ClassListDialog::showPreview()
{
    // Names the class has, and names met before in the list.
    NameSet inClass;
    for (const Student& student : std::as_const(existing_))
        inClass.insert({student.lastName, student.firstName});
    NameSet seen;

    const QColor muted = theme::color::mutedText;
    preview_->clearSpans();
    preview_->setRowCount(int(reading_.lines.size()));
    for (int row = 0; row < preview_->rowCount(); ++row) {
        const ClassListLine& line = reading_.lines[row];
        auto* number = item(QString::number(line.number), muted);
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        preview_->setItem(row, lineColumn, number);
        if (line.kind == ClassListLine::Kind::student) {
            const Name name {line.lastName, line.firstName};
            QString note;
            if (inClass.contains(name))
                note = QStringLiteral("Schon in der Klasse");
            else if (!seen.insert(name).second)
                note = QStringLiteral("Doppelt in der Liste");
            preview_->setItem(row, lastNameColumn, item(line.lastName));
            preview_->setItem(row, firstNameColumn, item(line.firstName));
            preview_->setItem(row, noteColumn, item(note, muted));
            continue;
        }
        // A line that gives no student shows as it stands, with why.
        preview_->setSpan(row, lastNameColumn, 1, 2);
        preview_->setItem(row, lastNameColumn, item(line.text.simplified(), muted));
        preview_->setItem(row, firstNameColumn, item({}));
        if (line.kind == ClassListLine::Kind::header)
            preview_->setItem(row, noteColumn, item(QStringLiteral("Kopfzeile – wird übersprungen"), muted));
        else
            preview_->setItem(row, noteColumn, item(line.reason, theme::color::destructive));
    }

    const qsizetype refused = reading_.refusedCount();
    // The first line that needs the teacher's hand comes into view.
    for (int row = 0; row < preview_->rowCount(); ++row) {
        if (reading_.lines[row].kind == ClassListLine::Kind::refused) {
            // The view lays out new rows later; its scroll range has to know
            // them now.
            preview_->doItemsLayout();
            preview_->scrollToItem(preview_->item(row, noteColumn));
            break;
        }
    }
    summary_->setText(tooLong_ ? tooLongText() : summaryOf(reading_.students().size(), refused));
    theme::setTextStyle(summary_, refused > 0 || tooLong_ ? theme::TextStyle::body : theme::TextStyle::muted);
    theme::setDestructive(summary_, refused > 0 || tooLong_);
}

void ClassListDialog::setFileError(const QString& text)
{
    fileError_->setText(text);
    fileError_->setVisible(!text.isEmpty());
    if (isVisible())
        fitHeight();
}

void ClassListDialog::updateConfirm()
{
    confirm_->setEnabled(!loading_ && reading_.refusedCount() == 0 && !reading_.students().isEmpty());
}

QFuture<std::optional<QList<ClassListLine>>> askClassList(QWidget* context, const QList<Student>& existing)
{
    auto* dialog = new ClassListDialog(existing, context ? context->window() : nullptr);
    return openModal<std::optional<QList<ClassListLine>>>(
        dialog, [dialog](int) { return dialog->confirmedStudents(); }, std::nullopt);
}

} // namespace kladdora

#include "class_list_dialog.moc"
