#pragma once

#include "desktop/widgets/routes/site_route_editor_state.h"
#include "models/routes/site_route.h"

#include <QAbstractButton>
#include <QFrame>
#include <QList>
#include <QPointer>

#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace veltaro {

class BusySpinner;

// What the panels ask of the editor page.
struct RoutePanelActions {
    std::function<void()> pickBase;
    std::function<void()> uploadIcons;
    std::function<void(const QString& url)> placeIcon;
    std::function<void(const SiteRouteIcon& icon)> deleteIcon;
    std::function<void()> download;
    std::function<void()> save;
};

// The label of an element's kind, as the selected-element block shows it.
QString routeElementLabel(const RouteEl& el);

// One tool row: symbol and label; the chosen one tinted with a bar on its left edge.
class RouteToolButton : public QAbstractButton {
    Q_OBJECT
public:
    RouteToolButton(const QString& tool, const QString& symbol, const QString& label, QWidget* parent = nullptr);
    QString tool() const { return tool_; }
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }
    QSize sizeHint() const override { return {170, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString tool_;
    QString symbol_;
    bool current_ = false;
};

// A colour circle; the shown colour gets a primary ring and a check mark.
class RouteSwatch : public QAbstractButton {
    Q_OBJECT
public:
    RouteSwatch(quint32 color, QWidget* parent = nullptr);
    quint32 color() const { return color_; }
    void setMarked(bool marked);
    bool isMarked() const { return marked_; }
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    quint32 color_;
    bool marked_ = false;
};

// The left column: tools, undo, crop release, the site's icon palette, photo and icon uploads.
class RouteToolPanel : public QFrame {
    Q_OBJECT
public:
    RouteToolPanel(SiteRouteEditorState* state, RoutePanelActions actions, QWidget* parent = nullptr);

    QList<RouteToolButton*> toolButtons() const { return tools_; }
    QPushButton* undoButton() const { return undo_; }
    QPushButton* releaseCropButton() const { return releaseCrop_; }
    QPushButton* baseButton() const { return base_; }
    QPushButton* iconUploadButton() const { return iconUpload_; }
    QLabel* paletteNote() const { return paletteNote_; }
    // The palette tiles, in palette order.
    QList<QWidget*> paletteTiles() const;

public slots:
    void refresh();

private:
    void rebuildPalette();

    SiteRouteEditorState* state_;
    RoutePanelActions actions_;
    QList<RouteToolButton*> tools_;
    QPushButton* undo_;
    QPushButton* releaseCrop_;
    QPushButton* base_;
    QPushButton* iconUpload_;
    QLabel* paletteNote_;
    QWidget* paletteHost_;
    QGridLayout* palette_;
    QStringList paletteIds_;
};

// The right column: the route name, the drawing options, the selected element, download
// and save.
class RouteOptionsPanel : public QFrame {
    Q_OBJECT
public:
    static inline const QList<quint32> swatchColors{0xFFFFD400, 0xFFFF8A00, 0xFF4FA8E8,
                                                    0xFF111111, 0xFF8BC34A, 0xFFFFFFFF};

    RouteOptionsPanel(SiteRouteEditorState* state, RoutePanelActions actions, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    QWidget* drawOptions() const { return drawOptions_; }
    QLabel* drawTitle() const { return drawTitle_; }
    QWidget* shapeRow() const { return shapeRow_; }
    QList<QPushButton*> shapeChips() const { return shapeChips_; }
    QList<RouteSwatch*> swatches() const { return swatches_; }
    QSlider* widthSlider() const { return width_; }
    QLabel* widthValue() const { return widthValue_; }
    QList<QPushButton*> styleChips() const { return styleChips_; }
    QLabel* selectionHint() const { return selectionHint_; }
    QLabel* selectionTitle() const { return selectionTitle_; }
    QWidget* iconProps() const { return iconProps_; }
    QSlider* scaleSlider() const { return scale_; }
    QLabel* scaleValue() const { return scaleValue_; }
    QLabel* rotationValue() const { return rotationValue_; }
    QPushButton* frontButton() const { return front_; }
    QPushButton* sendBackButton() const { return back_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* downloadButton() const { return download_; }
    QPushButton* saveButton() const { return save_; }
    QLabel* note() const { return note_; }

public slots:
    void refresh();

private:
    QWidget* buildDrawOptions();
    QWidget* buildSelectedInfo();
    // The element the drawing options edit, when one of their kind is selected.
    RouteEl* editedElement() const;
    void applyChange(const std::function<void(RouteEl&)>& toElement, const std::function<void()>& toDefaults);

    SiteRouteEditorState* state_;
    RoutePanelActions actions_;
    QLineEdit* name_;
    QWidget* drawOptions_;
    QLabel* drawTitle_;
    QWidget* shapeRow_;
    QList<QPushButton*> shapeChips_;
    QList<RouteSwatch*> swatches_;
    QSlider* width_;
    QLabel* widthValue_;
    QList<QPushButton*> styleChips_;
    QWidget* selectedInfo_;
    QLabel* selectionHint_;
    QWidget* selectionBody_;
    QLabel* selectionTitle_;
    QWidget* iconProps_;
    QSlider* scale_;
    QLabel* scaleValue_;
    QLabel* rotationValue_;
    QPushButton* front_;
    QPushButton* back_;
    QPushButton* delete_;
    QPushButton* download_;
    QPushButton* save_;
    BusySpinner* saveSpinner_;
    QLabel* saveCheck_;
    QLabel* note_;
};

} // namespace veltaro
