// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

#include <optional>

namespace kladdora {

// A one-line label that takes any width it is given and cuts its text with
// an ellipsis when it does not fit. The full text stays its text (and its
// accessible name); a cut text also shows in full as the tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return fullText_; }
    // Whether the text is cut at the current width.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateShown();

    QString fullText_;
    // The full text's width in the current font: layouts ask for the size
    // hint again and again, and measuring shapes the text each time.
    mutable std::optional<int> fullWidth_;
};

} // namespace kladdora
