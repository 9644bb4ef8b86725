#pragma once

#include "models/core/photo_sheet.h"
#include "models/core/site.h"
#include "desktop/screens/core/photo_sheet_write.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace veltaro {



// One sheet in the list: icon, title, date, edit and delete; a click opens the editor.
class PhotoSheetRow : public QFrame {
    Q_OBJECT
public:
    PhotoSheetRow(const PhotoSheet& sheet, std::function<void()> onOpen, std::function<void()> onDelete,
                  QWidget* parent = nullptr);
    QString titleText() const;
    QString dateText() const;
    QToolButton* editButton() const { return edit_; }
    QToolButton* deleteButton() const { return delete_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onOpen_;
    QLabel* title_ = nullptr;
    QLabel* date_ = nullptr;
    QToolButton* edit_ = nullptr;
    QToolButton* delete_ = nullptr;
};

// The photo sheets of the scoped site, with the editor shown in place of the list.
class PhotoSheetTab : public QWidget {
    Q_OBJECT
public:
    explicit PhotoSheetTab(QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    bool isWriting() const { return writing_; }
    const QList<Site>& sites() const { return sites_; }
    std::optional<QString> selectedSiteId() const { return selectedSiteId_; }
    const QList<PhotoSheet>& sheets() const { return sheets_; }
    PhotoSheetWrite* writer() const { return writer_; }
    QComboBox* siteDropdown() const { return siteDropdown_; }
    QLabel* countLabel() const { return countLabel_; }
    QList<PhotoSheetRow*> rows() const;
    // The text shown in place of the list (no sites, no sheets), empty when there is none.
    QString messageText() const;

    void openNew();
    void openEditor(const std::optional<PhotoSheet>& sheet);
    void deleteSheet(const PhotoSheet& sheet);
    void selectSite(int index);

private:
    void load();
    void reloadSheets(std::function<void()> onFailure = {});
    void present();
    QWidget* buildList();
    void closeEditor();
    std::optional<Site> selectedSite() const;

    QList<Site> sites_;
    std::optional<QString> selectedSiteId_;
    QList<PhotoSheet> sheets_;
    bool loading_ = true;
    bool writing_ = false;
    std::optional<PhotoSheet> editing_;

    QVBoxLayout* layout_ = nullptr;
    QPointer<QWidget> content_;
    QPointer<PhotoSheetWrite> writer_;
    QPointer<QComboBox> siteDropdown_;
    QPointer<QLabel> countLabel_;
    QPointer<QLabel> message_;
    QPointer<QWidget> listHost_;
};

} // namespace veltaro
