/*
 * Builds the sign-in page and carries a sign-in from the typed fields to the router. The
 * constructor lays out one card and shows in it either the sign-in form or, when the installed
 * FirstRunSetup asks for it, a form that creates the first administrator. Both forms check their
 * input on the spot, hand the slow work to runAsync and return to the widgets in its callbacks. A
 * new administrator is signed in through the same signIn path, with the new values put into its
 * fields. busy_ keeps a second sign-in from starting while one runs.
 */
#include "desktop/screens/accounts/login_screen.h"

#include "desktop/desktop_router.h"
#include "models/accounts/profile.h"
#include "platform/async/async.h"
#include "platform/backend/backend_errors.h"
#include "platform/http/network_error.h"
#include "services/accounts/auth_service.h"
#include "services/home/home_start.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/controls.h"
#include "widgets/soft_shadow.h"
#include "widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <typeinfo>

namespace veltaro {

namespace {
// Holds the one installed setup, made on first use. Until install is called both functions are
// empty, which showFirstRunIfNeeded takes as no first run. The form is chosen while the page is
// constructed, so a setup installed later does not change a page already open.
FirstRunSetup& firstRunSlot()
{
    static FirstRunSetup setup;
    return setup;
}

const QString kEmptyFields = QStringLiteral("아이디와 비밀번호를 모두 입력해주세요");
const QString kInactive = QStringLiteral("비활성화된 계정입니다. 관리자에게 문의하세요.");
// Shown on two paths: when the server refuses the account as banned, and when the sign-in succeeds
// but the profile is marked deleted.
const QString kDeleted = QStringLiteral("삭제된 계정입니다. 관리자에게 문의하세요.");

QLabel* fieldLabel(const QString& text)
{
    auto* label = new QLabel(text);
    setRole(label, "loginFieldLabel");
    return label;
}

QPushButton* primaryButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setFixedHeight(52);
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, "loginPrimary");
    return button;
}

// Read as PNG and nothing else: left to guess, the reader loads image plugins (MNG,
// TIFF, WebP with their libraries) before the first page can be shown. Decoded once, on
// whichever thread asks first. The file is stored at the size the card shows, so the
// scaling below costs nothing unless the file is replaced by a larger one.
const QImage& logoImage()
{
    static const QImage image = [] {
        QImageReader reader(QStringLiteral(":/assets/images/logo.png"), "png");
        reader.setAutoDetectImageFormat(false);
        // size() comes from the file's header, so the scaled size is known before the pixels are
        // decoded. The longer side becomes 88: a 200 by 100 picture would be read as 88 by 44.
        reader.setScaledSize(reader.size().scaled(88, 88, Qt::KeepAspectRatio));
        return reader.read();
    }();
    // Kept as an image, not a pixmap, because prepare may run off the GUI thread, where pixmaps
    // are not generally usable. The constructor makes the pixmap.
    return image;
}

// prepare and the constructor both take the style from here, so the shadow blurred ahead is the
// one the card asks for. Written out twice, the two could drift apart.
SoftShadow::Style loginCardShadow()
{
    return {.blur = 24, .offset = {0, 4}, .color = AppColors::cardShadow, .cornerRadius = 20};
}

// Masks each occurrence of the password in a message with four dots, whatever its length, so the
// mask does not tell how long it is.
QString withoutPassword(QString text, const QString& password)
{
    // Replacing an empty string would put the dots between all the characters of the text.
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("••••"));
    return text;
}

// Names the kind of error for the "[General]" message by rethrowing it and seeing which handler
// takes it. The specific types stand before std::exception, since handlers are tried in order.
QString typeNameOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const NetworkError&) {
        return QStringLiteral("NetworkError");
    } catch (const PostgrestError&) {
        return QStringLiteral("PostgrestError");
    } catch (const std::exception& e) {
        // typeid gives the thrown type, not the base it was caught as. The form of name() differs
        // between compilers, so the type's name is searched for within it rather than compared
        // whole.
        const QString name = QString::fromLatin1(typeid(e).name());
        return name.contains(QLatin1String("RowFormatError")) ? QStringLiteral("FormatException")
                                                              : QStringLiteral("Exception");
    } catch (...) {
        return QStringLiteral("UnknownError");
    }
}
} // namespace

void FirstRunSetup::install(FirstRunSetup setup) { firstRunSlot() = std::move(setup); }
const FirstRunSetup& FirstRunSetup::current() { return firstRunSlot(); }

// Turns the stored exception into text by rethrowing it. A server refusal with the message
// "Invalid login credentials" and status 400 reads "[Auth] Invalid login credentials | code: 400";
// without a status the end is "code: null". Other errors carry their type name instead. The
// assembled text passes through withoutPassword last, because an error's own message may quote
// what was sent.
QString LoginScreen::signInFailureText(const std::exception_ptr& error, const QString& password)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const AuthError& e) {
        // The server refuses a deleted account's sign-in as a banned user's.
        if (e.errorCode() == QLatin1String("user_banned"))
            return kDeleted;
        const std::optional<QString> code = e.statusCode();
        text = QStringLiteral("[Auth] ") + e.message() + QStringLiteral(" | code: ")
               + code.value_or(QStringLiteral("null"));
    } catch (...) {
        // The namespace is spelled out because the member errorText() would hide the free function
        // of that name here.
        text = QStringLiteral("[General] ") + typeNameOf(error) + QStringLiteral(": ") + veltaro::errorText(error);
    }
    return withoutPassword(text, password);
}

// The names, colours and sizes repeat what the constructor asks for: the eye icon in its starting,
// obscured state at 20 and the error icon at 18. An icon changed there must be changed here too,
// or the work done ahead is for a picture the page does not show.
void LoginScreen::prepare()
{
    logoImage();
    SoftShadow::prepare(loginCardShadow());
    svgImage(QStringLiteral("visibility_off"), AppColors::secondaryText, 20);
    svgImage(QStringLiteral("error"), AppColors::error, 18);
}

LoginScreen::LoginScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("loginCard"));
    card->setMaximumWidth(420);

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(32, 32, 32, 32);
    cardLayout->setSpacing(0);

    auto* logo = new QLabel;
    logo->setPixmap(QPixmap::fromImage(logoImage()));
    logo->setAlignment(Qt::AlignCenter);
    cardLayout->addWidget(logo);
    cardLayout->addSpacing(14);
    auto* brand = new QLabel(QStringLiteral("VELTARO"));
    brand->setAlignment(Qt::AlignCenter);
    setRole(brand, "loginBrand");
    cardLayout->addWidget(brand);
    auto* tagline = new QLabel(QStringLiteral("현장 안전 관리"));
    tagline->setAlignment(Qt::AlignCenter);
    setRole(tagline, "loginTagline");
    cardLayout->addWidget(tagline);
    cardLayout->addSpacing(28);

    // Only the shown form counts for the card's height. The first-run form is made only
    // when the project has no account: most starts never show it.
    signInForm_ = buildSignInForm();
    cardLayout->addWidget(signInForm_);
    // Kept because showForm may add the first-run form to the card. It has to be set before
    // showFirstRunIfNeeded runs below.
    cardLayout_ = cardLayout;

    auto* centred = new QWidget;
    auto* centredLayout = new QHBoxLayout(centred);
    centredLayout->addStretch(1);
    centredLayout->addWidget(new SoftShadow(card, loginCardShadow()), 0, Qt::AlignVCenter);
    centredLayout->addStretch(1);
    // Together with the maximum of 420 this fixes the card's width; the stretches on both sides
    // take the rest of the window.
    card->setMinimumWidth(420);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // a click beside the card leaves the typing in its field
    centred->setObjectName(QStringLiteral("loginBackground"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // Last: setWidget polishes the card, and a polished tree moved to a new parent is
    // polished all over again.
    scroll->setWidget(centred);

    // Needs signInForm_ and cardLayout_, so it follows the building of the card. It also comes
    // before the focus is arranged, which depends on the form chosen.
    showFirstRunIfNeeded();
    // The lambda asks isHidden(), not isVisible(): a form inside a window not yet shown is never
    // visible, while isHidden() already tells which of the two was chosen.
    focusWhenShown(this,
                   [this]() -> QWidget* { return firstRunForm_ && !firstRunForm_->isHidden() ? setupId_ : idField_; });
}

QWidget* LoginScreen::buildSignInForm()
{
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    layout->addWidget(fieldLabel(QStringLiteral("아이디")));
    idField_ = textField(QStringLiteral("아이디 입력"), 48);
    idField_->setObjectName(QStringLiteral("idField"));
    idField_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    layout->addWidget(idField_);
    layout->addSpacing(10);

    layout->addWidget(fieldLabel(QStringLiteral("비밀번호")));
    passwordField_ = textField(QStringLiteral("비밀번호 입력"), 48);
    passwordField_->setObjectName(QStringLiteral("passwordField"));
    passwordField_->setEchoMode(QLineEdit::Password);
    // The button is a child of the field and sits in a layout inside it, so it moves with the
    // field and stays at its right end.
    eyeButton_ = new QPushButton(passwordField_);
    eyeButton_->setObjectName(QStringLiteral("eyeButton"));
    eyeButton_->setCursor(Qt::PointingHandCursor);
    eyeButton_->setFlat(true);
    eyeButton_->setIconSize(QSize(20, 20));
    setRole(eyeButton_, "bareIcon");
    auto* fieldLayout = new QHBoxLayout(passwordField_);
    fieldLayout->setContentsMargins(0, 0, 10, 0);
    fieldLayout->addStretch(1);
    fieldLayout->addWidget(eyeButton_);
    // Room at the right end, so that long text does not run under the eye button.
    passwordField_->setTextMargins(0, 0, 28, 0);
    // Sets both the echo mode and the icon from obscured_, so the two cannot disagree. It runs
    // once for the starting state and again after each click on the eye.
    const auto refreshEye = [this] {
        passwordField_->setEchoMode(obscured_ ? QLineEdit::Password : QLineEdit::Normal);
        eyeButton_->setIcon(svgIcon(obscured_ ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                                    AppColors::secondaryText, 20));
    };
    refreshEye();
    connect(eyeButton_, &QPushButton::clicked, this, [this, refreshEye] {
        obscured_ = !obscured_;
        refreshEye();
    });
    layout->addWidget(passwordField_);
    layout->addSpacing(14);

    errorBox_ = new QFrame;
    errorBox_->setObjectName(QStringLiteral("errorBox"));
    auto* errorLayout = new QHBoxLayout(errorBox_);
    errorLayout->setContentsMargins(12, 10, 12, 10);
    auto* errorIcon = new QLabel;
    errorIcon->setPixmap(svgPixmap(QStringLiteral("error"), AppColors::error, 18));
    // Aligned to the top so the icon stays beside the first line when a long message wraps.
    errorLayout->addWidget(errorIcon, 0, Qt::AlignTop);
    errorLabel_ = new QLabel;
    errorLabel_->setObjectName(QStringLiteral("errorLabel"));
    errorLabel_->setWordWrap(true);
    setRole(errorLabel_, "loginError");
    errorLayout->addWidget(errorLabel_, 1);
    errorBox_->hide();
    layout->addWidget(errorBox_);
    layout->addSpacing(6);

    signInButton_ = primaryButton(QStringLiteral("로그인"));
    signInButton_->setObjectName(QStringLiteral("signInButton"));
    // The spinner lives inside the button, centred between two stretches. setBusy clears the
    // button's text while it turns, or the two would be drawn over each other.
    auto* buttonLayout = new QHBoxLayout(signInButton_);
    spinner_ = new BusySpinner(Qt::white, 20, 2.0);
    spinner_->hide();
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(spinner_);
    buttonLayout->addStretch(1);
    layout->addWidget(signInButton_);

    // Enter in the ID moves on to an empty password, else signs in.
    submitOnEnter({idField_, passwordField_}, {idField_, passwordField_}, [this] { signIn(); });
    connect(signInButton_, &QPushButton::clicked, this, &LoginScreen::signIn);
    return form;
}

// Builds the form for the first administrator. showForm calls it at most once, and the setup
// fields stay null until then, so only code reached from this form may use them.
QWidget* LoginScreen::buildFirstRunForm()
{
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* intro = new QLabel(QStringLiteral("처음 실행되었습니다. 사용할 관리자 계정을 만들어 주세요."));
    intro->setWordWrap(true);
    setRole(intro, "loginIntro");
    layout->addWidget(intro);
    layout->addSpacing(8);

    // Adds a caption and a field to the form and returns the field for the member that keeps it.
    // It captures the local layout by reference and so must not outlive this function.
    const auto addField = [&](const QString& label, const QString& hint, const char* name, bool hidden) {
        layout->addWidget(fieldLabel(label));
        QLineEdit* field = textField(hint, 48);
        field->setObjectName(QLatin1String(name));
        if (hidden)
            field->setEchoMode(QLineEdit::Password);
        layout->addWidget(field);
        return field;
    };
    setupId_ = addField(QStringLiteral("아이디"), QStringLiteral("아이디 입력"), "setupId", false);
    setupName_ = addField(QStringLiteral("이름"), QStringLiteral("표시할 이름"), "setupName", false);
    setupPassword_ = addField(QStringLiteral("비밀번호"), QStringLiteral("6자 이상"), "setupPassword", true);
    setupPasswordAgain_ =
        addField(QStringLiteral("비밀번호 확인"), QStringLiteral("비밀번호 다시 입력"), "setupPasswordAgain", true);

    setupError_ = new QLabel;
    setupError_->setObjectName(QStringLiteral("setupError"));
    setupError_->setWordWrap(true);
    setRole(setupError_, "loginError");
    setupError_->hide();
    layout->addWidget(setupError_);
    layout->addSpacing(6);
    setupButton_ = primaryButton(QStringLiteral("관리자 계정 만들기"));
    setupButton_->setObjectName(QStringLiteral("setupButton"));
    layout->addWidget(setupButton_);
    connect(setupButton_, &QPushButton::clicked, this, &LoginScreen::createFirstAdministrator);
    // The same list gives both the fields that react to Enter and the ones to be filled, in the
    // order they stand on the form.
    const QList<QLineEdit*> fields{setupId_, setupName_, setupPassword_, setupPasswordAgain_};
    submitOnEnter(fields, fields, [this] { createFirstAdministrator(); });
    return form;
}

// Decides which form a new page opens with. The question is put directly, not through runAsync, so
// the answer is known before the constructor ends and the forms do not swap before the user's
// eyes.
void LoginScreen::showFirstRunIfNeeded()
{
    const FirstRunSetup& setup = FirstRunSetup::current();
    // An empty function means no setup was installed; calling it would throw. The sign-in form is
    // simply left as built.
    if (!setup.needed)
        return;
    // Stays false when needed() throws, so a failed check leads to the ordinary sign-in form
    // instead of keeping the page from opening.
    bool needed = false;
    try {
        needed = setup.needed();
    } catch (...) {
    }
    showForm(needed);
}

// Shows one form and hides the other. The first-run form is built the first time it is asked for
// and kept after that; asking for the sign-in form never builds it.
void LoginScreen::showForm(bool firstRun)
{
    if (firstRun && !firstRunForm_) {
        firstRunForm_ = buildFirstRunForm();
        cardLayout_->addWidget(firstRunForm_);
    }
    signInForm_->setVisible(!firstRun);
    if (firstRunForm_)
        firstRunForm_->setVisible(firstRun);
}

QString LoginScreen::errorText() const
{
    // isVisible() is false while the page itself is not on screen, so a message already set also
    // counts by its text.
    return errorBox_->isVisible() || !errorLabel_->text().isEmpty() ? errorLabel_->text() : QString();
}

// An empty message clears the label and hides the whole box, which is how signIn removes the error
// of the last attempt.
void LoginScreen::showError(const QString& message)
{
    errorLabel_->setText(message);
    errorBox_->setVisible(!message.isEmpty());
}

// Locks the sign-in form while a request runs. Disabling a field takes the focus from it, so
// callers that want the focus back must call setBusy(false) first: a disabled widget cannot
// receive it.
void LoginScreen::setBusy(bool busy)
{
    busy_ = busy;
    idField_->setEnabled(!busy);
    passwordField_->setEnabled(!busy);
    signInButton_->setEnabled(!busy);
    signInButton_->setText(busy ? QString() : QStringLiteral("로그인"));
    spinner_->setVisible(busy);
}

void LoginScreen::signIn()
{
    // The public method can be called while the button is disabled, so the flag is checked here as
    // well.
    if (busy_)
        return;
    // Spaces around the ID are dropped, so " site01 " signs in as "site01". The password is taken
    // exactly as typed, since a space may belong to it.
    const QString id = idField_->text().trimmed();
    const QString password = passwordField_->text();
    if (id.isEmpty() || password.isEmpty()) {
        showError(kEmptyFields);
        // With both fields empty the focus goes to the ID, the first one to fill.
        focusFieldInError(id.isEmpty() ? idField_ : passwordField_);
        return;
    }
    setBusy(true);
    showError(QString());

    // Not empty: why the profile was refused (it is signed out again).
    runAsync(
        this,
        [id, password] {
            // This part works on copies of the ID and password and touches no widget; its outcome
            // reaches the page only through the two callbacks below. A wrong password is reported
            // by an exception, which goes to the last of them.
            HomeStart::signIn(id, password);
            const std::optional<Profile> profile = AuthService::currentProfile();
            if (profile && refusesSignIn(profile)) {
                // The server has already accepted the password at this point, so the session is
                // ended again before the refusal is reported. A profile both deleted and inactive
                // gets the message for deleted.
                AuthService::signOut();
                return profile->deleted ? kDeleted : kInactive;
            }
            return QString();
        },
        [this](const QString& refused) {
            if (!refused.isEmpty()) {
                showError(refused);
                // Comes before the focus call, because the ID field is still disabled until then.
                // The ID is chosen here since the account, not the password, is what was refused.
                setBusy(false);
                focusFieldInError(idField_);
                return;
            }
            // The form is left busy on success, so nothing more can be submitted while the router
            // moves on.
            finishSignIn();
        },
        // The fields were disabled meanwhile, which took the focus away: the corrected
        // password and Enter go where the user left off.
        [this, password](std::exception_ptr error) {
            showError(signInFailureText(error, password));
            setBusy(false);
            focusFieldInError(passwordField_);
        });
}

// Announces the sign-in first and then asks the router to go to the login address again, leaving
// the choice of the next page to it. A page that stands in no router, where of() gives null, only
// emits the signal.
void LoginScreen::finishSignIn()
{
    emit signedIn();
    if (DesktopRouter* router = DesktopRouter::of(this))
        router->go(QStringLiteral("/login"));
}

// Checks the first-run form, creates the account and signs it in. The checks run from missing
// values through length to the repeated password, and only the first problem is shown: "abc12" has
// 5 characters and gets the length message even when the repetition differs too. Only input that
// passes them all reaches createAdministrator.
void LoginScreen::createFirstAdministrator()
{
    const QString id = setupId_->text().trimmed();
    const QString name = setupName_->text().trimmed();
    const QString password = setupPassword_->text();
    QString problem;
    QLineEdit* inError = nullptr;
    if (id.isEmpty() || name.isEmpty() || password.isEmpty()) {
        problem = QStringLiteral("아이디, 이름, 비밀번호를 모두 입력해주세요");
        // Picks the first empty field in form order. Each branch that sets problem also sets
        // inError, so the focus call below never gets null.
        inError = id.isEmpty() ? setupId_ : name.isEmpty() ? setupName_ : setupPassword_;
    } else if (password.size() < 6) {
        problem = QStringLiteral("비밀번호는 6자 이상이어야 합니다");
        inError = setupPassword_;
    } else if (password != setupPasswordAgain_->text()) {
        problem = QStringLiteral("비밀번호 확인이 일치하지 않습니다");
        inError = setupPasswordAgain_;
    }
    // Also runs when there is no problem, which clears and hides the message of an earlier
    // attempt.
    setupError_->setText(problem);
    setupError_->setVisible(!problem.isEmpty());
    if (!problem.isEmpty()) {
        focusFieldInError(inError);
        return;
    }

    setupButton_->setEnabled(false);
    // A copy, so the work started here keeps its own functions even if install replaces the setup
    // meanwhile.
    const FirstRunSetup setup = FirstRunSetup::current();
    runAsync(
        this, [setup, id, name, password] { setup.createAdministrator(id, name, password); },
        [this, id, password] {
            // signIn reads its own form, so that form is shown and filled before the call. A
            // failure after this point appears in the sign-in form's error box, with the account
            // already made.
            showForm(false);
            idField_->setText(id);
            passwordField_->setText(password);
            signIn();
        },
        [this, password](std::exception_ptr error) {
            // The password was part of the request, so the error text is masked here just as in
            // signInFailureText.
            setupError_->setText(
                withoutPassword(QStringLiteral("계정 만들기 실패: ") + veltaro::errorText(error), password));
            setupError_->show();
            setupButton_->setEnabled(true);
            // Most often the ID is taken.
            focusFieldInError(setupId_);
        });
}

} // namespace veltaro

#include "moc_login_screen.cpp"
