#pragma once

#include "desktop/screens/routes/site_route_editor.h"
#include "models/routes/site_route.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace veltaro {

struct Site;

// The finished image of a card, cropped to cover; a soft placeholder with a route glyph when
// the drawing has none or it cannot be loaded.
class RouteThumb : public QWidget {
    Q_OBJECT
public:
    explicit RouteThumb(const std::optional<QString>& url, QWidget* parent = nullptr);
    bool showsImage() const { return !image_.isNull(); }

signals:
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

// One drawing: thumbnail with its tick, name, date and the actions.
class RouteCard : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> toggle, edit, duplicate, download, remove;
    };
    RouteCard(const SiteRoute& route, bool ticked, Actions actions, QWidget* parent = nullptr);

    const SiteRoute& route() const { return route_; }
    bool isTicked() const { return ticked_; }
    QString nameText() const;
    QString dateText() const;
    QAbstractButton* tickButton() const { return tick_; }
    QPushButton* action(const QString& label) const;
    RouteThumb* thumb() const { return thumb_; }

    // "yyyy.MM.dd", or "" without a date.
    static QString dateLabel(const std::optional<QDateTime>& at);

private:
    SiteRoute route_;
    bool ticked_;
    QAbstractButton* tick_;
    QLabel* name_;
    QLabel* date_;
    RouteThumb* thumb_;
};

// The dashed card that starts a new drawing.
class RouteNewCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit RouteNewCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The route drawings of the scoped site as cards, and the way into the editor, which is
// shown in place of the list. It has no address of its own: the work-plan page hosts it as
// its tab "현장경로 설정".
class SiteRouteTab : public QWidget {
    Q_OBJECT
public:
    explicit SiteRouteTab(QWidget* parent = nullptr);
    ~SiteRouteTab() override;

    bool isLoading() const { return loading_; }
    const QList<Site>& sites() const { return sites_; }
    std::optional<Site> selectedSite() const;
    const QList<SiteRoute>& routes() const { return routes_; }
    const QStringList& ticked() const { return ticked_; }
    SiteRouteEditor* editor() const { return editor_; }

    QComboBox* siteDropdown() const { return siteDropdown_; }
    QLabel* countLabel() const { return countLabel_; }
    QWidget* selectionBar() const { return selectionBar_; }
    QCheckBox* tickAllBox() const { return tickAll_; }
    QLabel* tickedCountLabel() const { return tickedCount_; }
    QLabel* messageLabel() const { return message_; }
    QList<RouteCard*> cards() const;
    RouteNewCard* newCard() const { return newCard_; }

    void selectSite(int index);
    void newRoute();
    void openEditor(const SiteRoute& route);
    void duplicate(const SiteRoute& route);
    void remove(const SiteRoute& route);
    void download(const SiteRoute& route);
    void downloadChecked();
    void deleteChecked();
    void toggleTick(const QString& id);
    void setAllTicked(bool ticked);

signals:
    // Each time the drawings have been (re)loaded or could not be.
    void routesLoaded();
    // A download or bulk action has finished.
    void actionFinished();

private:
    void loadSites();
    void loadRoutes();
    void closeEditor();
    void present();
    QWidget* buildList();
    QWidget* buildHeader();
    QWidget* buildSelectionBar();
    QWidget* buildGrid();
    void toast(const QString& text);

    QList<Site> sites_;
    int selected_ = -1;
    QList<SiteRoute> routes_;
    bool loading_ = true;
    QStringList ticked_;
    bool editing_ = false;
    std::optional<SiteRoute> editingRoute_;

    QVBoxLayout* layout_;
    QPointer<QWidget> content_;
    QPointer<SiteRouteEditor> editor_;
    QPointer<QComboBox> siteDropdown_;
    QPointer<QLabel> countLabel_;
    QPointer<QWidget> selectionBar_;
    QPointer<QCheckBox> tickAll_;
    QPointer<QLabel> tickedCount_;
    QPointer<QLabel> message_;
    QPointer<QWidget> grid_;
    QPointer<RouteNewCard> newCard_;
};

} // namespace veltaro
