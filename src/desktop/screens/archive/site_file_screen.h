#pragma once

#include "models/archive/site_file.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace veltaro {

struct Site;

// The site file library "자료실" at "/desktop/files": every site's posts as cards, filtered
// by site, category and a search; the administrator also keeps the categories. Reloads
// whenever a post is written anywhere.
class SiteFileScreen : public QWidget {
    Q_OBJECT
public:
    explicit SiteFileScreen(QWidget* parent = nullptr);
    ~SiteFileScreen() override;

    bool isLoading() const { return loading_; }
    std::optional<QString> loadError() const { return error_; }
    const QList<FileCategory>& categories() const { return categories_; }
    const QList<Site>& sites() const { return sites_; }
    const QList<SiteFilePost>& posts() const { return posts_; }
    // The loaded posts the search lets through, in loaded order.
    QList<SiteFilePost> filteredPosts() const;
    std::optional<QString> selectedCategory() const { return category_; }
    std::optional<QString> selectedSite() const { return site_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* siteFilter() const { return siteFilter_; }
    // Where "새 게시물 등록" leads: "/desktop/files/new" with "site=" and "cat=" when known.
    QString newPostAddress() const;

    void load();
    void selectCategory(const std::optional<QString>& categoryId);
    void selectSite(const std::optional<QString>& siteId);
    void addCategory();
    void deleteCategory(const FileCategory& category);
    void deletePost(const SiteFilePost& post);
    void openPost(const SiteFilePost& post);
    void editPost(const SiteFilePost& post);
    void newPost();

signals:
    // After each load has ended, well or not.
    void loaded();

private:
    bool isAdmin() const;
    void render();
    void renderBody();
    void fillSiteFilter();
    QWidget* buildHeader();
    QWidget* buildCategoryPanel();
    QWidget* buildCategoryTile(const QString& name, const std::optional<QString>& id, std::optional<int> count);
    QWidget* buildPostList();
    QWidget* buildPostCard(const SiteFilePost& post);
    void push(const QString& address);

    bool loading_ = true;
    std::optional<QString> error_;
    QList<FileCategory> categories_;
    QList<Site> sites_;
    QList<SiteFilePost> posts_;
    std::optional<QString> category_;
    std::optional<QString> site_;
    int loadSerial_ = 0;

    QStackedWidget* states_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QComboBox* siteFilter_ = nullptr;
    QLineEdit* search_ = nullptr;
    QVBoxLayout* bodyHost_ = nullptr;
    QPointer<QWidget> body_;
};

} // namespace veltaro
