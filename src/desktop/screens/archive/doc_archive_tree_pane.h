#pragma once

#include <QFrame>

class QVBoxLayout;

namespace veltaro {

class DocArchiveState;
struct DocNode;

// The archive's folder tree, drawn from the state once: "전체선택" (when editing), then the
// sites, types and months with their ticks. Taps and ticks go to the state, whose change
// draws the pane again.
class DocArchiveTreePane : public QFrame {
public:
    DocArchiveTreePane(DocArchiveState& state, bool wide, QWidget* parent = nullptr);

private:
    void addNodeRows(QVBoxLayout* column, const DocNode& node);
    QWidget* buildNodeRow(const DocNode& node);

    DocArchiveState& state_;
};

} // namespace veltaro
