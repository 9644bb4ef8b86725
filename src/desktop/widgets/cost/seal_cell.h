#pragma once

#include <QFrame>
#include <QString>

#include <optional>

class QLabel;
class QToolButton;

namespace veltaro {

// A signer's seal on a cost statement: "( 인 )" with a small add icon while there is none (or
// the stored text is no image), else the seal fitted over the mark with a dark clear badge.
// A click picks one image file, kept as base64 of its bytes ("도장 등록 실패: " on failure).
// A stored text that is no image is kept as it is until the user picks or clears.
class SealCell : public QFrame {
    Q_OBJECT
public:
    // `emptyMark`: the text while there is no seal (a form's own, e.g. "도장등록").
    explicit SealCell(QWidget* parent = nullptr, QString emptyMark = {});

    const std::optional<QString>& value() const { return value_; }
    void setValue(const std::optional<QString>& base64);
    bool showsImage() const { return showsImage_; }
    QToolButton* clearButton() const { return clear_; }
    void pick();
    void clear();

signals:
    void changed();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();

    std::optional<QString> value_;
    QString emptyMark_;
    bool showsImage_ = false;
    QLabel* mark_ = nullptr;
    QLabel* image_ = nullptr;
    QToolButton* clear_ = nullptr;
};

} // namespace veltaro
