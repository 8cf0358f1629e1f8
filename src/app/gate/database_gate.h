#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace kladdora {

class AppDatabase;
class DatabaseSession;
class UnlockScreen;

// Follows the state of the database session and shows exactly one view:
// a progress bar while the data is being opened, the error when opening
// failed, the unlock screen while the data is encrypted and locked, or the
// page (made by the page factory) once the data is open.
class DatabaseGate : public QWidget {
    Q_OBJECT
public:
    // Makes the page shown while the data is open. Called again for every
    // new database object the session hands out (after an unlock or after
    // the data files were replaced); the previous page is deleted.
    using PageFactory = std::function<QWidget*()>;

    enum class View { loading, error, locked, page };

    explicit DatabaseGate(DatabaseSession& session, QWidget* parent = nullptr);

    // Replaces the factory; an open page is rebuilt with the new one.
    void setPageFactory(PageFactory factory);

    View view() const { return view_; }
    // The widget of the current view.
    QWidget* currentView() const { return current_; }
    // The unlock screen while locked, else null.
    UnlockScreen* unlockScreen() const;
    // The page while open, else null.
    QWidget* page() const;

private:
    void follow();
    void showView(View view, QWidget* widget);
    QWidget* makeLoadingView();
    QWidget* makeErrorView(const QString& message);
    QWidget* makeUnlockScreen();
    QWidget* makePage();

    DatabaseSession& session_;
    PageFactory pageFactory_;
    QVBoxLayout* layout_ = nullptr;
    View view_ = View::loading;
    QPointer<QWidget> current_;
    // The database object the current page was made for.
    std::weak_ptr<AppDatabase> pageDatabase_;
};

} // namespace kladdora
