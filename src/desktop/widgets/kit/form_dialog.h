#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

namespace veltaro {

class FormGuard;

// A dialog that may hold typed or picked work. Every way that drops it goes through reject():
// its ×, Esc, a "취소" or "닫기" of its own, and the window's close. With something typed or
// picked since it opened, reject() asks first: 취소 / 버리기, or 취소 / 저장 안 함 / 저장 for a
// dialog that stores (saveFromQuestion). Accepting never asks.
class FormDialog : public QDialog {
    Q_OBJECT
public:
    explicit FormDialog(QWidget* parent = nullptr);

    void reject() override;
    // However it closes, a closed dialog holds nothing to ask about.
    void done(int result) override;

    // The question offers 저장, which runs `save`; the dialog then tells formGuard() how it
    // ended (saved, saveFailed).
    void saveFromQuestion(std::function<void()> save);
    // A list of rows that come and go with a search: what is guarded is `picked` (the ids
    // ticked), not the ticks shown.
    void guardPicks(QWidget* list, std::function<QStringList()> picked);
    FormGuard* formGuard() const { return guard_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    FormGuard* guard_;
};

} // namespace veltaro
