#pragma once

#include "desktop/screens/qr/qr_board_state.h"
#include "models/qr/qr_grid_item.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace veltaro {

class FlowLayout;
class QrFixedCard;
class QrGridCard;
class SubTabBar;

// "QR코드": the three QR boards of the page's site (the first of SiteService::getScoped), one
// at a time, with their cards, the fixed items of the common board and the board's token.
// What it shows lives in QrBoardState; the page redraws the part each change names.
class QrCodeScreen : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeScreen(QWidget* parent = nullptr);

    const QrBoardState& state() const { return *state_; }
    int boardIndex() const { return state_->board(); }
    QString boardKey() const { return state_->boardKey(); }
    bool isLoading() const { return state_->isLoading(); }
    bool isBusy() const { return state_->isBusy(); }
    const std::optional<QString>& siteId() const { return state_->siteId(); }
    const QList<QrGridItem>& items() const { return state_->items(); }

    void selectBoard(int index);
    // The card shown for a row, or null.
    QrGridCard* card(const QString& id) const;
    QList<QrFixedCard*> fixedCards() const { return fixedCards_; }
    QLabel* siteLabel() const { return siteLabel_; }
    QLabel* emptyLabel() const { return empty_; }
    QLabel* noticeLabel() const { return notice_; }
    SubTabBar* tabs() const { return tabs_; }
    QPushButton* button(const QString& text) const;
    // The card menu as the "more" button opens it (for a test to pick an entry).
    QMenu* cardMenu(const QrGridItem& item);

    // The board's QR code: shown in a dialog, saved as a PNG into Downloads, printed on A4.
    void showQr();
    void downloadPng();
    void printQr();
    // site + " " + label + "QR", without the characters file names refuse, trimmed, ".png".
    static QString pngFileName(const QString& siteName, const QString& label);
    QString boardLabel() const { return state_->boardLabel(); }

    void manageFiles(const QrGridItem& item);
    // Files dropped here add to the file card under them or become new cards.
    QWidget* dropTarget() const { return gridHost_; }
    QWidget* dropOverlay() const { return overlay_; }
    QLabel* progressChip() const { return chipText_; }
    bool isDragging() const { return state_->isDragging(); }
    const std::optional<QString>& hoverCardId() const { return state_->hover(); }
    // The file card at a point of the drop target; a form card or a card no longer listed is
    // empty space.
    std::optional<QString> hitFileCardId(const QPoint& inGrid) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct UploadOutcome {
        std::optional<QList<QrGridItem>> items; // the board as reloaded after the uploads
        QString message;
    };

    void load();
    void reloadItems();
    void layOutGrid();
    // Draws what the state's busy flag, drag or progress changed.
    void showBusy(bool busy);
    void showDrag(const std::optional<QString>& previousHover);

    // Runs `work` off the UI thread, then `done` while the page lives; a failure is silent.
    void runQuietly(std::function<void()> work, std::function<void()> done);

    void confirmRotate();
    void addFileCard();
    void copyFromCommon();
    void tapCard(const QrGridItem& item);
    void openMenu(const QrGridItem& item, const QPoint& at);
    void reorder(const QrGridItem& item, int step);
    void copyMove(const QrGridItem& item, bool move);
    void remove(const QrGridItem& item);
    void saveTitle(const QrGridItem& item, const QString& title);
    QrGridCard* cardFor(const QrGridItem& item);

    void pickFileFor(const QrGridItem& item);
    void onDrop(const QList<QUrl>& urls, const QPoint& at);
    void dropOnCard(const QString& id, const QStringList& paths, int excluded);
    void dropAsNewCards(const QStringList& paths, int excluded);
    void finishUploads(const UploadOutcome& outcome);
    void buildOverlays(QWidget* over);
    void placeOverlays();

    QrBoardState* state_;
    int reloadSerial_ = 0; // the last reload asked; earlier answers are dropped

    QStackedWidget* states_;
    QLabel* siteLabel_;
    SubTabBar* tabs_;
    QList<QPushButton*> buttons_;
    QPushButton* copyCommon_;
    QLabel* notice_;
    QLabel* empty_;
    QWidget* gridHost_;
    FlowLayout* grid_;
    QList<QrFixedCard*> fixedCards_;
    // One card per row ever shown, kept for the page's life so a typed title survives reloads.
    QHash<QString, QPointer<QrGridCard>> cards_;
    QStringList cardOrder_; // in the order the cards were first shown
    QWidget* scroll_;
    QWidget* overlay_;
    QWidget* chip_;
    QLabel* chipText_;
};

} // namespace veltaro
