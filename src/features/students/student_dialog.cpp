// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/students/student_dialog.h"

#include "data/database/avatar_seed.h"
#include "l10n/app_localizations.h"
#include "ui/framework/error_text.h"
#include "ui/framework/modal_result.h"
#include "ui/framework/when_done.h"
#include "ui/platform/file_dialogs.h"
#include "ui/shared/student_avatar.h"
#include "ui/theme/icons.h"
#include "ui/widgets/buttons.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace kladdora {

namespace {

// Collects a student's names, picture and avatar seed, and hands them over as a result without
// writing the student. picture_ and seed_ hold the choice so far; the preview buttons change them
// and showPicture brings the widgets in line. A chosen file is read on a worker thread, then
// imported into the picture store, and finishImport takes the answer. busy_ spans both stages and
// blocks submit, so a form cannot be confirmed halfway through an import. askStudent opens the
// dialog and reads the result at the end.
constexpr int kPreviewSize = 72;
constexpr int kFieldWidth = AppDialog::kDefaultWidth - 2 * 24;

const QString namesRequired = QStringLiteral("Bitte Vor- und Nachnamen eingeben.");
const QString pictureUnreadable = QStringLiteral("Das Bild konnte nicht gelesen werden.");
const QString pictureNoFile = QStringLiteral("Das ist keine Bilddatei.");

// Far above any photo a camera takes; more is not read at all.
constexpr qint64 kMaxPictureBytes = 50 * 1000 * 1000;

QString pictureTooLarge()
{
    // The limit is divided by 1000 twice, so 50,000,000 bytes read as 50 MB; %L1 formats the
    // number for the locale.
    return QStringLiteral("Das Bild ist zu groß (höchstens %L1 MB).").arg(kMaxPictureBytes / 1000 / 1000);
}

// The bytes of the picture file, or why there are none. Only a regular file
// up to kMaxPictureBytes is read (a device or a pipe could deliver without
// end). Runs off the UI thread: the file may sit on a slow drive.
struct PictureFile {
    // Unset means refused, with the reason in `error`. An empty file is not refused here: its
    // bytes are set but have length 0, and the import decides about them.
    std::optional<QByteArray> bytes;
    QString error;
};

// Touches no widget, since it runs on a worker thread, and returns each failure as a text. The
// kind and size checks come before opening, so an unsuitable path is never opened or read.
PictureFile readPictureFile(const QString& path)
{
    const QFileInfo info(path);
    // A path that exists but is no regular file, such as a folder, gets the words for "no picture
    // file"; a missing one counts as unreadable.
    if (!info.isFile())
        return {std::nullopt, info.exists() ? pictureNoFile : pictureUnreadable};
    if (info.size() > kMaxPictureBytes)
        return {std::nullopt, pictureTooLarge()};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, pictureUnreadable};
    // At most one byte more than allowed: a file that grew meanwhile is
    // refused too.
    QByteArray bytes = file.read(kMaxPictureBytes + 1);
    // QFile::read returns what it got before an error, so a broken read must be caught here or a
    // truncated picture would go on to the import.
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, pictureUnreadable};
    if (bytes.size() > kMaxPictureBytes)
        return {std::nullopt, pictureTooLarge()};
    return {std::move(bytes), {}};
}

QLineEdit* makeNameInput(const QString& text, const QString& objectName, const QString& accessibleName, QWidget* parent)
{
    auto* input = new QLineEdit(text, parent);
    input->setObjectName(objectName);
    input->setAccessibleName(accessibleName);
    input->setMinimumWidth(kFieldWidth);
    return input;
}

} // namespace

StudentDialog::StudentDialog(const PictureStore& store, const std::optional<Student>& student, QWidget* parent)
    : AppDialog(student ? QStringLiteral("Schüler bearbeiten") : QStringLiteral("Schüler hinzufügen"), parent)
    , store_(store)
    , picture_(student ? student->picture : std::nullopt)
    , seed_(student && !student->avatarSeed.isEmpty() ? student->avatarSeed : newAvatarSeed())
{
    setObjectName(QStringLiteral("studentDialog"));
    const auto& l10n = AppLocalizations::of();
    const QColor iconColor = theme::color::text;

    // The preview: the avatar and beside it what can be done with it.
    auto* preview = new QWidget(this);
    preview->setObjectName(QStringLiteral("studentPreview"));
    // Takes the address of the member, not of the `store` parameter, which may be gone while the
    // dialog is still open.
    avatar_ = new StudentAvatar(&store_, kPreviewSize, preview);
    avatar_->setObjectName(QStringLiteral("studentAvatarPreview"));
    avatar_->setAccessibleName(QStringLiteral("Bild des Schülers"));

    choose_ = makeButton(QStringLiteral("Bild wählen"), theme::ButtonKind::outlined, icons::image(iconColor));
    choose_->setObjectName(QStringLiteral("choosePictureButton"));
    connect(choose_, &QPushButton::clicked, this, &StudentDialog::choosePicture);

    newAvatar_ = makeButton(QStringLiteral("Neuer Avatar"), theme::ButtonKind::ghost, icons::dice(iconColor));
    newAvatar_->setObjectName(QStringLiteral("newAvatarButton"));
    // Only the form's seed changes; the student keeps the old one unless the dialog is confirmed.
    connect(newAvatar_, &QPushButton::clicked, this, [this] {
        seed_ = newAvatarSeed();
        showPicture();
    });

    removePicture_ = makeButton(QStringLiteral("Bild entfernen"), theme::ButtonKind::ghost);
    removePicture_->setObjectName(QStringLiteral("removePictureButton"));
    // Small: they act on the preview, the form's own buttons are below.
    for (QPushButton* button : {choose_, newAvatar_, removePicture_})
        button->setProperty("compact", true);
    // Clears only the form's choice and leaves the store alone, so cancelling keeps the student's
    // picture. The avatar from seed_ shows again.
    connect(removePicture_, &QPushButton::clicked, this, [this] {
        picture_.reset();
        showPicture();
    });

    auto* actions = new QVBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(6);
    actions->addStretch(1);
    actions->addWidget(choose_, 0, Qt::AlignLeft);
    actions->addWidget(newAvatar_, 0, Qt::AlignLeft);
    actions->addWidget(removePicture_, 0, Qt::AlignLeft);
    actions->addStretch(1);
    auto* previewRow = new QHBoxLayout(preview);
    previewRow->setContentsMargins(0, 0, 0, 0);
    previewRow->setSpacing(16);
    previewRow->addWidget(avatar_, 0, Qt::AlignVCenter);
    previewRow->addLayout(actions, 1);

    firstName_ = makeNameInput(
        student ? student->firstName : QString(), QStringLiteral("firstNameInput"), QStringLiteral("Vorname"), this);
    lastName_ = makeNameInput(
        student ? student->lastName : QString(), QStringLiteral("lastNameInput"), QStringLiteral("Nachname"), this);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("studentError"));
    // Plain text keeps characters such as "<" in a message from being read as markup.
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    theme::setTextStyle(error_, theme::TextStyle::small);
    theme::setDestructive(error_);
    error_->hide();

    QVBoxLayout* content = contentLayout();
    // The layout's own spacing is off because the gaps differ: 6 between a label and its field, 12
    // between the two names.
    content->setSpacing(0);
    content->addSpacing(10);
    content->addWidget(preview);
    content->addSpacing(18);
    content->addWidget(fieldLabel(QStringLiteral("Vorname"), firstName_));
    content->addSpacing(6);
    content->addWidget(firstName_);
    content->addSpacing(12);
    content->addWidget(fieldLabel(QStringLiteral("Nachname"), lastName_));
    content->addSpacing(6);
    content->addWidget(lastName_);
    content->addSpacing(8);
    content->addWidget(error_);

    // Rejecting never sets result_, so a cancelled dialog answers with no form.
    auto* cancel = addButton(l10n.cancel(), theme::ButtonKind::outlined, &QDialog::reject);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // The default button: Enter in the names (the last one above all)
    // confirms.
    confirm_ = addButton(
        student ? QStringLiteral("Speichern") : QStringLiteral("Anlegen"), theme::ButtonKind::primary,
        [this] { submit(); }, true);
    confirm_->setObjectName(QStringLiteral("confirmButton"));

    // Needs the avatar and both picture buttons to exist, so it comes after they are built.
    showPicture();
}

void StudentDialog::showEvent(QShowEvent* event)
{
    AppDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Focusing then would pull the cursor out of the field being edited.
    if (!event->spontaneous())
        firstName_->setFocus(Qt::OtherFocusReason);
}

void StudentDialog::submit()
{
    // The slot is public and can be called without the confirm button, so disabling that button is
    // not enough.
    if (busy_)
        return;
    const QString firstName = firstName_->text().trimmed();
    const QString lastName = lastName_->text().trimmed();
    // Names of blanks only count as missing. The focus goes to the first gap: to the first name
    // when both are missing, to the last name when only that one is.
    if (firstName.isEmpty() || lastName.isEmpty()) {
        setError(namesRequired);
        (firstName.isEmpty() ? firstName_ : lastName_)->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The result must be set before accept() ends the dialog, because whoever opened it reads
    // formResult() afterwards.
    result_ = StudentFormResult {firstName, lastName, picture_, seed_};
    accept();
}

void StudentDialog::choosePicture()
{
    const auto dialogs = fileDialogs();
    if (!dialogs) {
        setError(fileDialogsUnavailableText());
        return;
    }
    const auto chosen = dialogs->openFile(
        this, QStringLiteral("Bild wählen"), QStringLiteral("Bilder"), {"*.png", "*.jpg", "*.jpeg"}, documentsFolder());
    whenDone(this, chosen, [this](const std::optional<QString>& path) {
        // No path means nothing was chosen, and the form stays as it is. The dialog is not busy
        // while the file chooser is open, so busy_ is checked again here to keep two imports from
        // overlapping.
        if (path && !busy_)
            importPicture(*path);
    });
}

// Reads the file, then hands its bytes to the store. The dialog becomes busy before the first
// stage, and every way out has to end that again: a failed read does so here, the import's answer
// in finishImport.
void StudentDialog::importPicture(const QString& path)
{
    setBusy(true);
    const auto read = QtConcurrent::run(readPictureFile, path);
    whenDone(this, read, [this](const PictureFile& file) {
        if (!file.bytes) {
            setBusy(false);
            setError(file.error);
            return;
        }
        // Import fails for bytes that are no image, or when the picture
        // cannot be stored; either is an answer too.
        const auto imported = store_.import(*file.bytes)
                                  .then([](const QString& name) {
                                      // Success and failure are both turned into an ImportOutcome,
                                      // so the future handed to whenDone carries a value in either
                                      // case. When the import fails, this step is skipped and
                                      // onFailed takes over.
                                      return ImportOutcome {name, {}};
                                  })
                                  .onFailed([] {
                                      // The exception is current only inside this handler, so it
                                      // is captured here for finishImport to sort by kind.
                                      return ImportOutcome {{}, std::current_exception()};
                                  });
        whenDone(this, imported, [this](const ImportOutcome& outcome) { finishImport(outcome); });
    });
}

void StudentDialog::finishImport(const ImportOutcome& outcome)
{
    // Comes before the outcome is looked at, so the buttons work again after a failure too.
    setBusy(false);
    if (!outcome.name) {
        // Bytes that are no image keep the dialog's own words; anything
        // else (a full disk, say) gets the sentence for its kind.
        setError(
            errorKind(outcome.error) == ErrorKind::unsupportedImage ? pictureUnreadable : errorText(outcome.error));
        return;
    }
    // Replaced only after a successful import; a failed one leaves the earlier picture in the
    // form.
    picture_ = *outcome.name;
    setError({});
    showPicture();
}

void StudentDialog::setBusy(bool busy)
{
    // Keeps busyChanged to real changes, so listeners see true and false in turn.
    if (busy == busy_)
        return;
    busy_ = busy;
    choose_->setEnabled(!busy);
    confirm_->setEnabled(!busy);
    emit busyChanged(busy);
}

// An empty text hides the label, which is how an earlier message is cleared.
void StudentDialog::setError(const QString& text)
{
    error_->setText(text);
    error_->setVisible(!text.isEmpty());
}

// Has to be called after each change of seed_ or picture_. One of the two buttons shows at a time:
// a new avatar is offered without a picture, removal with one.
void StudentDialog::showPicture()
{
    avatar_->setStudent(seed_, picture_, false);
    newAvatar_->setVisible(!picture_);
    removePicture_->setVisible(picture_.has_value());
}

QFuture<std::optional<StudentFormResult>> askStudent(
    QWidget* context, const PictureStore& store, const std::optional<Student>& student)
{
    auto* dialog = new StudentDialog(store, student, context ? context->window() : nullptr);
    // The dialog's finish code is ignored, since formResult() already tells the cases apart: it is
    // set only by a confirmed form.
    return openModal<std::optional<StudentFormResult>>(
        dialog, [dialog](int) { return dialog->formResult(); }, std::nullopt);
}

} // namespace kladdora
