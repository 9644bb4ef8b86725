/*
 * Shows a list of site routes as picture cards and lets the user confirm one of them. The
 * constructor builds either the card grid or a text for an empty list, and the confirm button
 * starts disabled. A press on a card goes through choose(), which stores the route's id, restyles
 * the cards and enables confirming. Cancelling does not clear the stored id, so chosen() tells
 * which card was marked last, while the dialog's result tells whether it was confirmed.
 */
#include "desktop/screens/workplan/site_route_picker_dialog.h"

#include "desktop/screens/routes/site_route_tab.h"
#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/svg_icon.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
constexpr int kCardHeight = 176;
constexpr int kImageHeight = 100;

// A card answers a press anywhere on it.
class RouteChoiceCard : public QFrame {
public:
    explicit RouteChoiceCard(std::function<void()> onPress) : onPress_(std::move(onPress)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Other mouse buttons do nothing, and a card made with an empty function ignores presses.
        if (event->button() == Qt::LeftButton && onPress_)
            onPress_();
    }

private:
    std::function<void()> onPress_;
};
} // namespace

QString SiteRoutePickerDialog::editedLabel(const SiteRoute& route)
{
    // A route that was never updated falls back to its creation time.
    const std::optional<QDateTime> at = route.updatedAt ? route.updatedAt : route.createdAt;
    return QStringLiteral("수정 ") + RouteCard::dateLabel(at);
}

SiteRoutePickerDialog::SiteRoutePickerDialog(QList<SiteRoute> routes, QWidget* parent)
    : FormDialog(parent), routes_(std::move(routes))
{
    setObjectName(QStringLiteral("siteRoutePickerDialog"));
    setWindowTitle(QStringLiteral("현장경로에서 불러오기"));
    setFixedSize(640, 560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QFrame;
    setRole(bar, "wpPickerBar");
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 10, 8, 10);
    auto* icon = new QLabel;
    icon->setPixmap(svgPixmap(QStringLiteral("route"), Qt::white, 20));
    barRow->addWidget(icon);
    barRow->addWidget(styledLabel(QStringLiteral("현장경로에서 불러오기"), "wpPickerTitle"), 1);
    QToolButton* close =
        iconButton(kitIcon(KitIcon::close, Qt::white, 20), QStringLiteral("닫기"), [this] { reject(); });
    close->setObjectName(QStringLiteral("closeButton"));
    setRole(close, "onDarkButton");
    barRow->addWidget(close);
    column->addWidget(bar);

    if (routes_.isEmpty()) {
        QLabel* empty = styledLabel(
            QStringLiteral("등록된 현장경로가 없습니다.\n[현장경로 설정] 탭에서 새 경로를 먼저 제작하세요."),
            "wpPickerEmpty");
        empty->setObjectName(QStringLiteral("emptyText"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty, 1);
    } else {
        // Cards are built before confirm_ exists. That works because choose(), which uses
        // confirm_, runs from a press and not during construction.
        column->addWidget(plainScrollArea(buildCards()), 1);
    }

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    setRole(divider, "wpDivider");
    column->addWidget(divider);
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(16, 10, 16, 12);
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    setRole(cancel, "wpTextButton");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    confirm_ = new QPushButton(QStringLiteral("이 경로 넣기"));
    confirm_->setObjectName(QStringLiteral("confirmButton"));
    confirm_->setEnabled(false);
    setRole(confirm_, "wpGoldFilled");
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(confirm_);
    column->addLayout(actions);
}

QWidget* SiteRoutePickerDialog::buildCards()
{
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(12);
    for (int i = 0; i < routes_.size(); ++i) {
        const SiteRoute& route = routes_[i];
        // The id is captured by value, since the loop's route reference ends with each pass.
        auto* card = new RouteChoiceCard([this, id = route.id] { choose(id); });
        card->setObjectName(QStringLiteral("routeChoice_") + route.id);
        card->setFixedHeight(kCardHeight);
        card->setCursor(Qt::PointingHandCursor);
        setRole(card, "wpRouteCard");
        auto* lines = new QVBoxLayout(card);
        lines->setContentsMargins(0, 0, 0, 8);
        lines->setSpacing(4);
        auto* thumb = new RouteThumb(route.resultImageUrl);
        thumb->setFixedHeight(kImageHeight);
        // Lets a press on the picture fall through to the card, which would otherwise miss clicks
        // on its largest area.
        thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
        lines->addWidget(thumb);
        // Trimming only decides whether the name counts as blank; a name with other text is shown
        // as stored.
        auto* name = new ElidedLabel(route.name.trimmed().isEmpty() ? QStringLiteral("(이름 없음)") : route.name);
        setRole(name, "wpRouteName");
        name->setContentsMargins(10, 0, 10, 0);
        lines->addWidget(name);
        lines->addStretch(1);
        QLabel* date = styledLabel(editedLabel(route), "wpRouteDate");
        date->setContentsMargins(10, 0, 10, 0);
        lines->addWidget(date);
        // Appended in the order of routes_, because markCards() pairs cards and routes by index.
        cards_.append(card);
        grid->addWidget(card, i / 3, i % 3, Qt::AlignTop);
    }
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    // Gives the spare height to the row after the last card row, so the cards stay at the top. The
    // sum rounds up: 7 routes fill rows 0 to 2 and (7 + 2) / 3 = 3, while 6 routes fill two rows
    // and 8 / 3 = 2.
    grid->setRowStretch(int(routes_.size() + 2) / 3, 1);
    return body;
}

void SiteRoutePickerDialog::choose(const QString& id)
{
    chosenId_ = id;
    markCards();
    confirm_->setEnabled(chosen().has_value());
}

void SiteRoutePickerDialog::markCards()
{
    // Each card gets its role set again, which also takes the mark off the card chosen before.
    for (int i = 0; i < cards_.size() && i < routes_.size(); ++i)
        setRole(cards_[i], routes_[i].id == chosenId_ ? "wpRouteCardChosen" : "wpRouteCard");
}

std::optional<SiteRoute> SiteRoutePickerDialog::chosen() const
{
    // The empty-id check keeps "nothing chosen" from matching a route that itself has no id.
    for (const SiteRoute& route : routes_)
        if (!chosenId_.isEmpty() && route.id == chosenId_)
            return route;
    return std::nullopt;
}

} // namespace veltaro

#include "moc_site_route_picker_dialog.cpp"
