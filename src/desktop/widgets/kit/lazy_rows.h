#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace veltaro {

// A column of rows, each made only when its place comes into view (or is asked for): a
// regular assessment of 300 lines or a cost statement of 200 opens with the rows a screen
// shows, not with hundreds of rows of inputs. A place not yet made keeps the height of a
// one-line row; a made row takes the height it asks for, at least its minimum (its texts grow
// as typed, a refusal's reason shows under it) and the places under it move. The column's
// owner keeps what each place holds and makes its row when asked.
class LazyRows : public QWidget {
public:
    using Make = std::function<QWidget*(int index)>;
    LazyRows(Make make, int placeHeight, QWidget* parent = nullptr);

    int count() const { return int(rows_.size()); }
    // A place at the end, not yet made.
    void append();
    // Drops the place at `index`; its row, when made, is hidden and deleted once the event
    // that asked (its own remove button's click) has ended.
    void removeAt(int index);
    void clear();
    // The row at `index`, made now when it is not yet.
    QWidget* rowAt(int index);
    // The row at `index` when made, else null.
    QWidget* madeAt(int index) const;
    // Makes the rows within a screen of what the column shows now.
    void makeShown();

    QSize sizeHint() const override { return {0, height_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int heightAt(int index) const;
    // Gives every made row its place and the column its height.
    void place();
    void placeSoon();
    void chainFocus(int index);

    Make make_;
    int placeHeight_;
    int height_ = 0;
    bool placing_ = false;
    QList<QPointer<QWidget>> rows_;
};

} // namespace veltaro
