#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

namespace kladdora {

class PictureStore;

// The round picture shown next to a student's name: the student's own photo
// from the picture store, or else the avatar generated from the student's
// seed. Drawn anti-aliased in a circle with the theme's fill and outline, and
// dimmed when the student is inactive.
class StudentAvatar : public QWidget {
    Q_OBJECT
public:
    // `store` may be null (no picture store yet): the generated avatar is shown.
    StudentAvatar(const PictureStore* store, qreal size, QWidget* parent = nullptr);

    void setStudent(const QString& seed, const std::optional<QString>& picture, bool inactive);
    void setPictureStore(const PictureStore* store);
    void setDiameter(qreal size);

    qreal diameter() const { return size_; }
    bool isInactive() const { return inactive_; }
    // True when the student's own picture is shown (it exists and loads).
    bool showsPicture() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void loadPicture();
    QImage contentImage(int pixelSize) const;

    const PictureStore* store_;
    qreal size_;
    QString seed_;
    std::optional<QString> picture_;
    bool inactive_ = false;
    QImage pictureImage_; // the loaded photo, null when there is none or it failed
};

} // namespace kladdora
