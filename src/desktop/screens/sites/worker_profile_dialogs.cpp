/*
 * Provides two dialogs for worker profiles: one collects the key values for a copy of a worker,
 * the other shows a site's registration QR code. The clone dialog changes no data itself; it
 * leaves its answer in choice_ and accepts. The QR dialog derives its address from site_ and
 * token_ whenever it is needed, so the picture, the label, the printout and the saved image follow
 * the current token. Reissuing the token runs asynchronously and ends in a redraw and a signal.
 */
#include "desktop/screens/sites/worker_profile_dialogs.h"

#include "constants/qr/webform.h"
#include "desktop/screens/sites/worker_set_key_fields.h"
#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/qr_view.h"
#include "platform/async/async.h"
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/system/system_services.h"
#include "services/sites/site_service.h"
#include "services/sites/worker_profile_format.h"
#include "services/sites/worker_reg_qr_pdf.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/print_output.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veltaro {

namespace {
QPushButton* primaryButton(const QString& text)
{
    auto* button = new QPushButton(text);
    setRole(button, "workerDialogPrimary");
    return button;
}
} // namespace

// Prefills the fields from the source worker, so that confirming needs few edits. The source is
// read during construction and not kept.
WorkerCloneDialog::WorkerCloneDialog(const WorkerProfile& source, const QDate& today, QWidget* parent)
    : FormDialog(parent)
{
    setWindowTitle(QStringLiteral("근로자 복제"));
    setFixedWidth(380);
    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("근로자 복제"));
    setRole(title, "workerDialogTitle");
    outer->addWidget(title);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* note = new QLabel(source.workerName.value_or(QStringLiteral("근로자"))
                            + QStringLiteral(" 의 인적·문진·보호구·사진·서명을 유지하고 새 세트 키로 복제합니다."));
    note->setWordWrap(true);
    setRole(note, "workerNote");
    layout->addWidget(note);
    setKey_ = new WorkerSetKeyFields;
    // A source without a date starts at the caller's `today`, and one without a document number at
    // 1.
    setKey_->setValues(source.submitDate.value_or(today), source.eduCategory, source.specialWorkNo,
                       source.docNo.value_or(1));
    layout->addWidget(setKey_);
    layout->addWidget(workerFieldLabel(QStringLiteral("업체명")));
    company_ = new QLineEdit(source.companyName.value_or(QString()));
    layout->addWidget(company_);
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // scroll rather than squeeze
    auto* scroll = plainScrollArea(content);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As tall as its content; it scrolls only when the screen is shorter.
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    scroll->setMinimumHeight(440);
    outer->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    cancel_ = new QPushButton(QStringLiteral("취소"));
    cancel_->setFlat(true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    clone_ = primaryButton(QStringLiteral("복제"));
    connect(clone_, &QPushButton::clicked, this, &WorkerCloneDialog::confirm);
    makeConfirming(clone_, cancel_);
    actions->addWidget(cancel_);
    actions->addWidget(clone_);
    outer->addLayout(actions);
}

// Refuses with a message and stays open while the kind or the company is missing; a company of
// blanks counts as missing after trimming. Otherwise it fills choice_ and closes the dialog as
// accepted.
void WorkerCloneDialog::confirm()
{
    const std::optional<QString> kind = setKey_->kind();
    const QString company = company_->text().trimmed();
    if (!kind || company.isEmpty()) {
        Toast::show(this, QStringLiteral("교육일자·교육종류·업체명은 필수입니다."));
        return;
    }
    const bool special = setKey_->isSpecial();
    // The special work number is kept only for a special kind, so a number left over from an
    // earlier selection does not slip into the result. choice_ is set before accept(), so it is
    // ready when the dialog reports its end.
    choice_ =
        Choice{*setKey_->date(), *kind, special ? setKey_->specialWorkNo() : std::nullopt, setKey_->docNo(), company};
    accept();
}

// site_ and token_ are set in the initializer list because url() is already needed for the first
// QR view in the body.
WorkerRegQrDialog::WorkerRegQrDialog(const Site& site, const QString& token, QWidget* parent)
    : FormDialog(parent), site_(site), token_(token)
{
    setWindowTitle(QStringLiteral("근로자 등록 QR"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("근로자 등록 QR"));
    setRole(title, "workerQrTitle");
    auto* siteName = new QLabel(site.name);
    setRole(siteName, "workerQrSite");
    layout->addWidget(title);
    layout->addWidget(siteName);

    auto* body = new QWidget;
    body->setFixedWidth(320);
    auto* v = new QVBoxLayout(body);
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("qrFrame"));
    auto* f = new QVBoxLayout(frame);
    f->setContentsMargins(12, 12, 12, 12);
    qr_ = new QrView(url(), QrView::defaultSize);
    f->addWidget(qr_, 0, Qt::AlignCenter);
    v->addWidget(frame, 0, Qt::AlignHCenter);
    // Created without text; redraw() at the end of the constructor supplies the address.
    urlLabel_ = new QLabel;
    urlLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    urlLabel_->setWordWrap(true);
    urlLabel_->setAlignment(Qt::AlignCenter);
    setRole(urlLabel_, "workerQrUrl");
    v->addWidget(urlLabel_);
    auto* hint = new QLabel(QStringLiteral("근로자가 휴대폰으로 스캔해 등록 위저드를 작성합니다."));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    v->addWidget(hint);
    // Checked once, when the dialog is built; reissuing the token does not revisit this notice.
    if (WebFormHosts::current().workerRegIsPlaceholder()) {
        auto* placeholder = new QLabel(placeholderAddressWarning(WebFormHosts::workerRegKey));
        placeholder->setObjectName(QStringLiteral("qrPlaceholderWarning"));
        placeholder->setWordWrap(true);
        setRole(placeholder, "qrNotice");
        v->addWidget(placeholder);
    }
    layout->addWidget(body, 0, Qt::AlignHCenter);

    auto* actions = new QHBoxLayout;
    print_ = new QPushButton(svgIcon(QStringLiteral("print"), AppColors::text, 18), QStringLiteral("인쇄"));
    save_ = new QPushButton(kitIcon(KitIcon::download, AppColors::text), QStringLiteral("이미지 저장"));
    rotate_ =
        new QPushButton(svgIcon(QStringLiteral("autorenew"), AppColors::error, 18), QStringLiteral("토큰 재발급"));
    rotate_->setProperty("kind", QStringLiteral("danger"));
    close_ = new QPushButton(QStringLiteral("닫기"));
    // The order in this list is the order of the buttons in the row.
    for (QPushButton* b : {print_, save_, rotate_, close_})
        actions->addWidget(b);
    connect(print_, &QPushButton::clicked, this, &WorkerRegQrDialog::printQr);
    connect(save_, &QPushButton::clicked, this, [this] { savePng(); });
    connect(rotate_, &QPushButton::clicked, this, &WorkerRegQrDialog::confirmRotate);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(actions);
    redraw();
}

// Built afresh on each call instead of being stored, so no caller can hold on to an address with a
// replaced token.
QString WorkerRegQrDialog::url() const { return workerRegFormUrl(site_.id, token_); }

// Updates the picture and the readable address together; call it whenever token_ changes, or the
// two would show the old one.
void WorkerRegQrDialog::redraw()
{
    qr_->setData(url());
    urlLabel_->setText(url());
}

// Generates the PDF anew for each print, so a sheet printed after a reissue carries the new
// address.
void WorkerRegQrDialog::printQr()
{
    printShowingFailure(this, WorkerRegQrPdf::buildBytes(site_.name, url()), site_.name);
}

// Writes the QR image to the downloads folder and returns its path. An exception from any step
// ends in a failure message and nullopt, so callers can tell the outcome without catching
// anything.
std::optional<QString> WorkerRegQrDialog::savePng()
{
    try {
        // The image is produced before the path is worked out and written, so a failure here
        // leaves the folder untouched.
        const QByteArray png = WorkerProfileFormat::regQrPng(url());
        const QString path = pathInsideFolder(SystemServices::instance().downloadsFolder(),
                                              WorkerProfileFormat::regQrFileName(site_.name));
        writeFileReplacing(path, png);
        // Native separators are for the message alone; the returned path keeps Qt's forward
        // slashes.
        Toast::show(this, QStringLiteral("이미지 저장 완료: ") + QDir::toNativeSeparators(path));
        return path;
    } catch (...) {
        Toast::showFailure(this, QStringLiteral("이미지 저장"), std::current_exception());
        return std::nullopt;
    }
}

// The question comes first because, as its text says, existing QR codes stop working. rotate()
// itself does not ask.
void WorkerRegQrDialog::confirmRotate()
{
    if (ConfirmDialog::ask(this, QStringLiteral("토큰 재발급"),
                           QStringLiteral("기존 QR은 더 이상 사용할 수 없습니다. 새 QR을 발급할까요?"),
                           QStringLiteral("재발급")))
        rotate();
}

// token_ is replaced only after the service has returned a new one. On failure the old token and
// its picture stay in place and a message appears.
void WorkerRegQrDialog::rotate()
{
    const QString siteId = site_.id;
    runAsync(
        this, [siteId] { return SiteService::rotateQrToken(siteId); },
        [this](QString token) {
            token_ = token;
            // Redrawn before the signal, so whoever handles rotated() finds the dialog already
            // showing the new code.
            redraw();
            emit rotated();
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("재발급"), error); });
}

} // namespace veltaro

#include "moc_worker_profile_dialogs.cpp"
