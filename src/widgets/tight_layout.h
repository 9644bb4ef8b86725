#pragma once

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace veltaro {

// Layouts of `host` without margins or spacing: for form cells whose borders touch.
QVBoxLayout* tightColumn(QWidget* host);
QHBoxLayout* tightRow(QWidget* host);

} // namespace veltaro
