#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace veltaro {

class Toast;

// Shows on the window what becomes of archive runs after a save (ArchiveRetry): a failed one
// on a bar that stays until it is closed, with "다시 시도" (a newer toast covers it only while
// that one shows: the bar comes back while anything is owed); once every owed one is filed, a
// short notice; one the account's rights refused, on a bar that stays, without a retry. Each
// says a save was done, so none covers a bar that stays (a save's "저장 실패" the person has
// not closed): it waits until that is gone. `host` is the signed-in shell: the bars go to its
// window and close with it.
class ArchiveNotice : public QObject {
    Q_OBJECT
public:
    explicit ArchiveNotice(QWidget* host);

    static QString failureText(const QString& title, const QString& reason, int owed);
    static QString filedText(int filed);
    static QString refusedText(const QString& title, const QString& reason);

    Toast* failureBar() const;

private:
    // Shows `news` now, or once no other bar that stays is on the window; a later one takes
    // the place of one still waiting.
    void tell(std::function<void()> news);
    void showWaiting();
    void showFailure(const QString& title, const QString& reason, int owed);
    void showFiled(int filed);
    void raiseBar();
    // The bar gave way to a newer toast: shown again once no toast is left on the window.
    void returnAfterNewer();

    QPointer<QWidget> host_;
    QPointer<Toast> bar_;
    QString failure_;
    std::function<void()> waiting_;
    QPointer<Toast> watched_;
};

} // namespace veltaro
