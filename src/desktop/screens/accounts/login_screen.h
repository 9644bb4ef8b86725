#pragma once

#include <QWidget>

#include <exception>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class QVBoxLayout;

namespace veltaro {

// The embedded project's first run: while it has no account, the sign-in page offers
// to create the first administrator. Absent on a hosted backend.
struct FirstRunSetup {
    std::function<bool()> needed;
    // Throws with a Korean message when the account cannot be made.
    std::function<void(const QString& id, const QString& displayName, const QString& password)> createAdministrator;

    static void install(FirstRunSetup setup);
    static const FirstRunSetup& current();
};

// The page of "/login": ID and password against the backend's password sign-in.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget* parent = nullptr);
    // Decodes the logo and blurs the card's shadow ahead, on any thread once the
    // application object exists: a start does it beside the making of the window.
    static void prepare();

    // The message shown for a failed sign-in; never contains the password.
    static QString signInFailureText(const std::exception_ptr& error, const QString& password);

    QString errorText() const;
    bool isBusy() const { return busy_; }

    // Runs the sign-in (the button and Enter in the password field).
    void signIn();

signals:
    // The sign-in was accepted and the profile is active: the router takes over.
    void signedIn();

private:
    QWidget* buildSignInForm();
    QWidget* buildFirstRunForm();
    void showError(const QString& message);
    void setBusy(bool busy);
    void finishSignIn();
    void createFirstAdministrator();
    void showFirstRunIfNeeded();
    void showForm(bool firstRun);

    QVBoxLayout* cardLayout_ = nullptr;
    QWidget* signInForm_ = nullptr;
    QWidget* firstRunForm_ = nullptr; // made only when needed
    QLineEdit* idField_ = nullptr;
    QLineEdit* passwordField_ = nullptr;
    QPushButton* eyeButton_ = nullptr;
    QFrame* errorBox_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QPushButton* signInButton_ = nullptr;
    QWidget* spinner_ = nullptr;
    bool obscured_ = true;
    bool busy_ = false;

    QLineEdit* setupId_ = nullptr;
    QLineEdit* setupName_ = nullptr;
    QLineEdit* setupPassword_ = nullptr;
    QLineEdit* setupPasswordAgain_ = nullptr;
    QLabel* setupError_ = nullptr;
    QPushButton* setupButton_ = nullptr;
};

} // namespace veltaro
