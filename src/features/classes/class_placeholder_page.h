#pragma once

#include "ui/router.h"
#include "ui/widgets/screen_scaffold.h"

#include <QMetaObject>

#include <cstdint>

namespace kladdora {

class AppState;

// The page of a class until its screen with tabs is built: the frame with
// the class's name and school year. It follows the class as it changes and
// is handed the next class when the location moves to another one.
class ClassPlaceholderPage : public ScreenScaffold, public RoutedPage {
    Q_OBJECT
public:
    ClassPlaceholderPage(AppState& state, std::int64_t classId, QWidget* parent = nullptr);

    std::int64_t classId() const { return classId_; }
    void setRoute(const RouteMatch& route) override;

private:
    void watchClass();
    void showClass();

    AppState& state_;
    std::int64_t classId_;
    QMetaObject::Connection watch_;
};

} // namespace kladdora
