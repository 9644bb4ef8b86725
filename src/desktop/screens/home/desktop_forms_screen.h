#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace veltaro {

// One card of the forms grid.
struct FormItem {
    QString label;
    QString icon; // file name under ":/icons/" without ".svg"
    QString route;
};

// The fourteen document kinds, in grid order.
const QList<FormItem>& desktopFormItems();
// Whether the card of `label` has a white face (the others are pale blue).
bool formCardIsWhite(const QString& label);

// One hoverable card; a click goes to its route.
class FormCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 248;
    static constexpr int cardHeight = 124;

    explicit FormCard(const FormItem& item, QWidget* parent = nullptr);
    const FormItem& item() const { return item_; }
    bool hovered() const { return hovered_; }
    QColor faceColor() const;
    // 0 at rest, 1 fully hovered; animated over 140 ms.
    qreal hoverProgress() const { return progress_; }
    void setHovered(bool hovered);

signals:
    void activated(const QString& route);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    FormItem item_;
    bool hovered_ = false;
    qreal progress_ = 0;
    QVariantAnimation* animation_;
};

// The forms grid at "/desktop/forms": the entrance to every document's list page.
class DesktopFormsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxGridWidth = 1040;

    explicit DesktopFormsScreen(QWidget* parent = nullptr);
    QList<FormCard*> cards() const { return cards_; }

private:
    QWidget* buildContent();
    QList<FormCard*> cards_;
};

} // namespace veltaro
