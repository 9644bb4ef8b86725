/*
 * Builds two modal dialogs for the QR page: one shows a board's code with its address, the other
 * lists a card's files with a delete button beside each. Both end in the same close row. The files
 * dialog deletes nothing itself: a click hands the file's address to the caller's callback, and
 * the row stays until the caller passes a new list to setUrls(). That call also decides between
 * list and empty text, so it belongs before the dialog is first shown.
 */
#include "desktop/screens/qr/qr_board_dialogs.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/qr_view.h"
#include "services/qr/qr_grid_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/elided_label.h"
#include "widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// The row comes back without a parent; the addLayout() of the caller takes ownership. Closing
// accepts the dialog, as there is nothing here to cancel.
QHBoxLayout* closeRow(QDialog* dialog)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("닫기"));
    close->setObjectName(QStringLiteral("closeButton"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(close);
    return row;
}
} // namespace

QrBoardDialog::QrBoardDialog(const QString& title, const QString& url, QWidget* parent) : FormDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(styledLabel(title, "dialogTitle"));
    auto* body = new QWidget;
    body->setFixedWidth(340);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* hint = styledLabel(QStringLiteral("근로자가 이 QR을 촬영해 항목을 이용합니다."), "qrDialogHint");
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    column->addSpacing(12);
    qr_ = new QrView(url, QrView::defaultSize);
    column->addWidget(qr_, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    url_ = styledLabel(url, "qrDialogUrl");
    url_->setAlignment(Qt::AlignCenter);
    // The body is 340 pixels wide, so a long address has to wrap instead of widening the dialog.
    url_->setWordWrap(true);
    // Lets the address be marked with the mouse and copied.
    url_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(url_);
    layout->addWidget(body, 0, Qt::AlignHCenter);
    layout->addLayout(closeRow(this));
}

QrFilesDialog::QrFilesDialog(const QString& cardTitle, std::function<void(const QString&)> onDelete, QWidget* parent)
    : FormDialog(parent), onDelete_(std::move(onDelete))
{
    const QString title = QStringLiteral("파일 관리 — ") + cardTitle;
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(styledLabel(title, "dialogTitle"));
    rows_ = new QWidget;
    rows_->setFixedWidth(460);
    rowLayout_ = new QVBoxLayout(rows_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rows_);
    empty_ = styledLabel(QStringLiteral("파일이 없습니다."), "qrEmpty");
    empty_->setContentsMargins(0, 20, 0, 20);
    layout->addWidget(empty_);
    layout->addLayout(closeRow(this));
}

// Rebuilds the list from nothing on each call, so it needs no comparison with the rows shown
// before.
void QrFilesDialog::setUrls(const QStringList& urls)
{
    // takeAt() only detaches the layout item. The row widget is deleted separately, and its icon,
    // label and button go with it as its children.
    while (QLayoutItem* item = rowLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointers refer to buttons just deleted, so they must go before the new rows are added.
    deletes_.clear();
    names_.clear();
    for (const QString& url : urls) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        auto* icon = new QLabel;
        icon->setPixmap(svgPixmap(QStringLiteral("description"), AppColors::primary, 20));
        line->addWidget(icon);
        // An address that yields no file name still gets a row, under a generic name. names_ and
        // deletes_ grow together: entry i of both belongs to the i-th address.
        const QString name = QrGridService::fileNameFromUrl(url).value_or(QStringLiteral("파일"));
        names_ << name;
        line->addWidget(new ElidedLabel(name), 1);
        auto* remove = new QPushButton(kitIcon(KitIcon::bin, AppColors::error, 18), QString());
        remove->setFlat(true);
        remove->setToolTip(QStringLiteral("삭제"));
        // Captures the address and not the row's index, so the button stays tied to its file.
        connect(remove, &QPushButton::clicked, this, [this, url] { onDelete_(url); });
        line->addWidget(remove);
        deletes_ << remove;
        rowLayout_->addWidget(row);
    }
    // Exactly one of the empty text and the list is visible.
    empty_->setVisible(urls.isEmpty());
    rows_->setVisible(!urls.isEmpty());
    // Fits the dialog to the new number of rows, which may have grown or shrunk.
    adjustSize();
}

QStringList QrFilesDialog::shownNames() const { return names_; }

} // namespace veltaro

#include "moc_qr_board_dialogs.cpp"
