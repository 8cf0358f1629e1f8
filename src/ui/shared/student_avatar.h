// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace kladdora {

class PictureStore;

// The drawing of a student's round picture, shared by the widget below and by
// item delegates that draw many of them.
//
// The student's own photo from the store, upright; a null image when there is
// no store or no picture, or the file is missing or unreadable (the generated
// avatar is drawn then).
QImage loadStudentPicture(const PictureStore* store, const std::optional<QString>& picture);

// The round picture of `size` logical units for a device pixel `ratio`: the
// theme's fill, the photo (its centred square) or else the avatar generated
// from `seed`, clipped to the circle, and a thin outline. Transparent outside
// the circle; carries `ratio` as its device pixel ratio.
// Without `withContent` only the fill and the outline are drawn.
QImage studentAvatarCircle(
    const QImage& picture, const QString& seed, qreal size, qreal ratio, bool withContent = true);

// Draws a circle made by studentAvatarCircle with its top left at `topLeft`,
// dimmed as a whole for an inactive student.
void drawStudentAvatar(QPainter& painter, const QPointF& topLeft, const QImage& circle, bool inactive);

// What one student's round picture shows, drawn by a widget that paints it
// among other things (a row of a list) or by StudentAvatar below: the
// student's own photo from the picture store, or else the avatar generated
// from the student's seed, dimmed when the student is inactive.
class StudentAvatarDrawing {
public:
    // `store` may be null (no picture store yet): the generated avatar is shown.
    StudentAvatarDrawing(const PictureStore* store, qreal size);

    void setStudent(const QString& seed, const std::optional<QString>& picture, bool inactive);
    void setPictureStore(const PictureStore* store);
    void setDiameter(qreal size) { size_ = size; }

    // For lists of many students: a generated avatar that is not rendered
    // yet shows as its empty circle and is filled in as soon as a worker
    // thread has rendered it, so the list opens without waiting for every
    // face. Off by default: the avatar is drawn at once.
    void setRenderInBackground(bool background) { background_ = background; }

    qreal diameter() const { return size_; }
    bool isInactive() const { return inactive_; }
    // True when the student's own picture is shown (it exists and loads).
    bool showsPicture() const { return !pictureImage_.isNull(); }

    // Draws the picture with its top left at `topLeft` with `painter`, which
    // paints `widget`; a face rendered in the background repaints `widget`.
    // The drawing lives as long as `widget` (it is one of its members).
    void paint(QPainter& painter, const QPointF& topLeft, QWidget* widget);

private:
    void loadPicture();

    const PictureStore* store_;
    qreal size_;
    QString seed_;
    std::optional<QString> picture_;
    bool inactive_ = false;
    bool background_ = false;
    bool rendering_ = false; // an avatar is being rendered in the background
    QImage pictureImage_; // the loaded photo, null when there is none or it failed
};

// The round picture shown next to a student's name as a widget of its own
// (see StudentAvatarDrawing), announced as a picture.
class StudentAvatar : public QWidget {
    Q_OBJECT
public:
    // `store` may be null (no picture store yet): the generated avatar is shown.
    StudentAvatar(const PictureStore* store, qreal size, QWidget* parent = nullptr);

    void setStudent(const QString& seed, const std::optional<QString>& picture, bool inactive);
    void setPictureStore(const PictureStore* store);
    void setDiameter(qreal size);
    // See StudentAvatarDrawing::setRenderInBackground.
    void setRenderInBackground(bool background) { drawing_.setRenderInBackground(background); }

    qreal diameter() const { return drawing_.diameter(); }
    bool isInactive() const { return drawing_.isInactive(); }
    // True when the student's own picture is shown (it exists and loads).
    bool showsPicture() const { return drawing_.showsPicture(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StudentAvatarDrawing drawing_;
};

} // namespace kladdora
