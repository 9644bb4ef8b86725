/*
 * Builds the cards of a QR board: an editable one for a QrGridItem and a fixed one with a title
 * and a note. The editable card keeps its own copy of the item and passes it to the QrCardActions
 * callbacks on a tap, a menu request or a changed title. The constructor makes the widgets and
 * ends with setItem(), which also refreshes icon, badge and status line later, whereas the title
 * field is filled in the constructor alone.
 */
#include "desktop/screens/qr/qr_grid_card.h"

#include "desktop/widgets/kit/kit_icons.h"
#include "services/qr/qr_grid_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/clickable_frame.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/svg_icon.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
constexpr int iconSize = 44;

QPixmap cardIcon(const QrGridItem& item)
{
    if (item.isForm())
        return svgPixmap(QStringLiteral("edit_document"), AppColors::primary, iconSize);
    // A file item without any address falls through to the upload icon, matching the "파일 없음"
    // status line.
    if (item.isFile() && !item.allFileUrls().isEmpty())
        return svgPixmap(QStringLiteral("description"), AppColors::gradeLow, iconSize);
    return kitIcon(KitIcon::upload, AppColors::secondaryText, iconSize).pixmap(iconSize, iconSize);
}
} // namespace

QString QrGridCard::statusLine(const QrGridItem& item)
{
    if (item.isForm())
        return QStringLiteral("작성형");
    const QStringList files = item.allFileUrls();
    if (files.isEmpty())
        return QStringLiteral("열람형 · 파일 없음");
    // One file shows its name, or "파일" when none can be read from the address; three files give
    // "열람형 · 파일 3개".
    if (files.size() == 1)
        return QStringLiteral("열람형 · ")
               + QrGridService::fileNameFromUrl(files.first()).value_or(QStringLiteral("파일"));
    return QStringLiteral("열람형 · 파일 %1개").arg(files.size());
}

QrGridCard::QrGridCard(const QrGridItem& item, QrCardActions actions, QWidget* parent)
    : QFrame(parent), item_(item), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("qrCard"));
    setFixedSize(width, height);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 10);
    column->setSpacing(4);

    // The callbacks read item_ when they run, not when they are made, so they pass on the item
    // last given to setItem().
    auto* upper = new ClickableFrame([this] { actions_.tap(item_); });
    upper->setObjectName(QStringLiteral("qrCardUpper"));
    upper->setCursor(Qt::PointingHandCursor);
    upper_ = upper;
    auto* grid = new QGridLayout(upper);
    grid->setContentsMargins(0, 0, 0, 0);
    icon_ = new QLabel;
    icon_->setAlignment(Qt::AlignCenter);
    // Icon, "more" button and badge share cell 0,0 and are kept apart by alignment alone, so the
    // icon stays centred whether or not the badge shows.
    grid->addWidget(icon_, 0, 0, Qt::AlignCenter);
    more_ = iconButton(svgIcon(QStringLiteral("expand_more"), AppColors::secondaryText, 18), QStringLiteral("더보기"),
                       [this] { actions_.menu(item_, more_->mapToGlobal(QPoint(0, more_->height()))); });
    more_->setObjectName(QStringLiteral("qrCardMore"));
    grid->addWidget(more_, 0, 0, Qt::AlignTop | Qt::AlignRight);
    badge_ = styledLabel(QString(), "qrCardBadge");
    grid->addWidget(badge_, 0, 0, Qt::AlignBottom | Qt::AlignRight);
    column->addWidget(upper, 1);

    title_ = textField(QStringLiteral("명칭 입력"));
    setRole(title_, "qrCardTitle");
    title_->setAlignment(Qt::AlignCenter);
    title_->setText(item.title);
    title_->setCursorPosition(0); // a long name shows its start, not its end
    // This signal can come twice for one edit, on Enter and again when the field loses focus;
    // saveTitle() must bear the repeat.
    connect(title_, &QLineEdit::editingFinished, this, &QrGridCard::saveTitle);
    column->addWidget(title_);
    status_ = new ElidedLabel;
    setRole(status_, "qrCardStatus");
    status_->setAlignment(Qt::AlignCenter);
    column->addWidget(status_);
    // Comes last because it writes to icon_, badge_ and status_.
    setItem(item);
}

void QrGridCard::setItem(const QrGridItem& item)
{
    item_ = item;
    icon_->setPixmap(cardIcon(item));
    const qsizetype files = item.allFileUrls().size();
    badge_->setText(files >= 2 ? QString::number(files) : QString());
    badge_->setVisible(files >= 2);
    status_->setFullText(statusLine(item));
}

void QrGridCard::setHovered(bool hovered) { setRole(this, hovered ? "qrCardHover" : ""); }

QString QrGridCard::statusText() const { return status_->fullText(); }
// isVisibleTo() asks about the badge relative to the card, so the answer holds even while the card
// itself is not on screen.
QString QrGridCard::badgeText() const { return badge_->isVisibleTo(this) ? badge_->text() : QString(); }

void QrGridCard::contextMenuEvent(QContextMenuEvent* event) { actions_.menu(item_, event->globalPos()); }

void QrGridCard::saveTitle()
{
    title_->setCursorPosition(0);
    const QString text = title_->text().trimmed();
    // An emptied field saves nothing and item_ keeps its former title.
    if (text.isEmpty() || text == item_.title)
        return;
    // Updated before the callback, so a repeated signal finds the title unchanged and does not
    // save again.
    item_.title = text;
    actions_.saveTitle(item_, text);
}

QrFixedCard::QrFixedCard(const QString& title, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("qrFixedCard"));
    setFixedSize(QrGridCard::width, QrGridCard::height);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    auto* icon = new QLabel;
    icon->setPixmap(svgPixmap(QStringLiteral("edit_document"), AppColors::primary, iconSize));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon, 1);
    auto* name = new ElidedLabel(title);
    name->setMaxLines(2);
    name->setAlignment(Qt::AlignCenter);
    setRole(name, "qrCardFixedTitle");
    column->addWidget(name);
    auto* note = styledLabel(QStringLiteral("고정 · 작성형"), "qrCardStatus");
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
}

} // namespace veltaro

#include "moc_qr_grid_card.cpp"
