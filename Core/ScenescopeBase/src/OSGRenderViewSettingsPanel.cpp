// The render-settings panel (frame-time meter, redraw interval, headlight, gizmo placement, camera,
// highlight mode, render mode) and the frame-time meter behind it.

#include "OSGRenderView.h"

#include "CameraEditorWidget.h"
#include "IKernel.h"
#include "Logger.h"
#include "RenderManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>

namespace {

QLineEdit* makeReadout(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setStyleSheet("background:transparent;");
    return edit;
}

} // namespace

// Builds the panel row by row. Whether a control is connected before or after its first value is
// set matters: set before, the value is only shown; set after, it also runs the slot. The redraw
// timer and the camera must exist by now, since their values are read here.
void OSGRenderView::createSettingsPanel()
{
    // The dialog has no parent, so Qt will not delete it along with the view.
    m_settingsPanel = new QDialog();
    m_settingsPanel->setWindowTitle(QString::fromStdString("Render settings: " + getName()));
    // Has no parent until the scroll area takes it over below. Pipelines later append their
    // settings widgets to this container's layout.
    m_pipelineSettingsContainer = new QWidget();
    auto* layout = new QVBoxLayout(m_pipelineSettingsContainer);
    layout->setAlignment(Qt::AlignTop);

    auto* grid = new QGridLayout();
    layout->addLayout(grid);
    auto addRow = [&](int row, const char* label, QWidget* control) {
        grid->addWidget(new QLabel(label, m_pipelineSettingsContainer), row, 0);
        grid->addWidget(control, row, 1);
    };

    m_measureFrameTimeCheckBox = new QCheckBox(m_pipelineSettingsContainer);
    m_measureFrameTimeCheckBox->setObjectName("measureFrameTimeCheckBox");
    addRow(0, "Measure frame time:", m_measureFrameTimeCheckBox);
    // The slot ignores the state it is passed and reads m_measureFrameTimeCheckBox, so that member
    // has to be set before the signal can fire.
    connect(m_measureFrameTimeCheckBox, &QCheckBox::stateChanged, this, &OSGRenderView::setMeasureFrameTime);
    m_frameTimeEdit = makeReadout(m_pipelineSettingsContainer);
    addRow(1, "Frame time [ms]:", m_frameTimeEdit);
    m_fpsEdit = makeReadout(m_pipelineSettingsContainer);
    addRow(2, "FPS:", m_fpsEdit);
    m_framesToAverageSpinBox = new QSpinBox(m_pipelineSettingsContainer);
    m_framesToAverageSpinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A spin box starts at 0, so this range lifts it to 1. The connection follows later, so the
    // meter's own sample count is untouched until the user edits the box.
    m_framesToAverageSpinBox->setRange(1, INT_MAX);
    addRow(3, "Number of frames to average:", m_framesToAverageSpinBox);
    connect(m_framesToAverageSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &OSGRenderView::setFrameTimeNumFramesToAverage);

    m_redrawIntervalSpinBox = new QSpinBox(m_pipelineSettingsContainer);
    m_redrawIntervalSpinBox->setObjectName("redrawIntervalSpinBox");
    // The range comes before the value: with the default maximum of 99, an interval of 100 would
    // be cut to 99, and any later edit would start from that.
    m_redrawIntervalSpinBox->setRange(0, INT_MAX);
    m_redrawIntervalSpinBox->setValue(m_redrawTimer->interval());
    addRow(4, "Redraw timer timeout:", m_redrawIntervalSpinBox);
    connect(m_redrawIntervalSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &OSGRenderView::setRedrawTimerInterval);

    m_headlightCheckBox = new QCheckBox(m_pipelineSettingsContainer);
    // Set before connecting, so showing the current state does not switch the headlight again.
    m_headlightCheckBox->setChecked(m_headlightOn);
    addRow(5, "Headlight:", m_headlightCheckBox);
    connect(m_headlightCheckBox, &QCheckBox::stateChanged, this, &OSGRenderView::setUseHeadlight);

    m_coordinateSystemComboBox = new QComboBox(m_pipelineSettingsContainer);
    m_coordinateSystemComboBox->addItems({"Disabled", "Left-Bottom", "Right-Bottom", "Left-Top", "Right-Top"});
    addRow(6, "Display Coordinate System: ", m_coordinateSystemComboBox);
    // activated() fires only on a user's choice, so the setCurrentIndex() below does not place the
    // gizmo by itself.
    connect(m_coordinateSystemComboBox, qOverload<int>(&QComboBox::activated), this,
            &OSGRenderView::coordinateSystemOverlayChanged);
    m_coordinateSystemComboBox->setCurrentIndex(4);

    m_coordinateSystemSizeSpinBox = new QDoubleSpinBox(m_pipelineSettingsContainer);
    m_coordinateSystemSizeSpinBox->setRange(0.01, 1.0);
    m_coordinateSystemSizeSpinBox->setSingleStep(0.01);
    addRow(7, "Coordinate System Size: ", m_coordinateSystemSizeSpinBox);
    connect(m_coordinateSystemSizeSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &OSGRenderView::coordinateSystemSizeChanged);
    // This gives the gizmo its first placement: the value moves from 0.01 to 0.25, valueChanged
    // runs coordinateSystemSizeChanged(), and that reads index 4 from the combo box. It therefore
    // has to stay after the connection and after the index is set.
    m_coordinateSystemSizeSpinBox->setValue(0.25);

    // The camera editor; each change of its widgets reaches the camera and the options.
    m_cameraEditor = new CameraEditorWidget(m_camera, m_pipelineSettingsContainer);
    layout->addWidget(m_cameraEditor);
    // These members only point to the editor's own widgets, so other methods can reach them; they
    // must not be used once the editor is gone.
    m_cameraTypeComboBox = m_cameraEditor->cameraTypeComboBox;
    m_fovSpinBox = m_cameraEditor->fieldOfViewDoubleSpinBox;
    m_nearSpinBox = m_cameraEditor->nearPlaneDoubleSpinBox;
    m_farSpinBox = m_cameraEditor->farPlaneDoubleSpinBox;
    m_horizontalSizeSpinBox = m_cameraEditor->horizontalSizeDoubleSpinBox;
    m_verticalSizeSpinBox = m_cameraEditor->verticalSizeDoubleSpinBox;
    // The setters are connected after the editor is constructed, so values it fills in while being
    // built do not reach them.
    connect(m_fovSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &OSGRenderView::setCameraFOV);
    connect(m_nearSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &OSGRenderView::setCameraNear);
    connect(m_farSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &OSGRenderView::setCameraFar);
    connect(m_horizontalSizeSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &OSGRenderView::setCameraHorizontalSize);
    connect(m_verticalSizeSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &OSGRenderView::setCameraVerticalSize);
    // Unlike activated(), currentTextChanged() also fires when code changes the selection.
    connect(m_cameraTypeComboBox, &QComboBox::currentTextChanged, this, &OSGRenderView::setCameraTypeWrapper);

    auto* highlightRow = new QHBoxLayout();
    highlightRow->addWidget(new QLabel("Highlight Mode: ", m_pipelineSettingsContainer));
    m_highlightModeComboBox = new QComboBox(m_pipelineSettingsContainer);
    m_highlightModeComboBox->addItems({"Bounding Box", "Overlay"});
    highlightRow->addWidget(m_highlightModeComboBox);
    layout->addLayout(highlightRow);
    connect(m_highlightModeComboBox, qOverload<int>(&QComboBox::activated), this, &OSGRenderView::switchHighlightMode);

    auto* scrollArea = new QScrollArea(m_settingsPanel);
    scrollArea->setWidgetResizable(true);
    // The scroll area takes ownership of the container and, with it, of the controls above. The
    // container already has its layout, and rows added to that layout afterwards still appear.
    scrollArea->setWidget(m_pipelineSettingsContainer);
    auto* panelLayout = new QVBoxLayout(m_settingsPanel);
    panelLayout->addWidget(scrollArea);

    // Without pipelines the box is not created, which is why the methods using
    // m_renderModeComboBox test it first.
    if (m_pipelinesEnabled) {
        auto* renderModeRow = new QHBoxLayout();
        renderModeRow->addWidget(new QLabel("Render Mode:", m_pipelineSettingsContainer));
        m_renderModeComboBox = new QComboBox(m_pipelineSettingsContainer);
        m_renderModeComboBox->setObjectName("renderModeComboBox");
        if (RenderManager* manager = m_kernel ? m_kernel->getRenderManager() : nullptr) {
            const std::vector<std::string> names = manager->getPipelineNames();
            // "FORWARD" goes in first because a combo box selects the first item it receives;
            // setModel() reads that selection to choose the first pipeline. The other names follow
            // in the manager's order.
            for (const std::string& name : names)
                if (name == "FORWARD")
                    m_renderModeComboBox->addItem(QString::fromStdString(name));
            for (const std::string& name : names)
                if (name != "FORWARD")
                    m_renderModeComboBox->addItem(QString::fromStdString(name));
        }
        renderModeRow->addWidget(m_renderModeComboBox);
        layout->addLayout(renderModeRow);
        connect(m_renderModeComboBox, qOverload<int>(&QComboBox::activated), this, &OSGRenderView::switchRenderer);
    }
}

// While m_measureFrameTime is set, needsRedraw() returns true on every tick, so even an idle view
// keeps drawing and yields frames to measure.
void OSGRenderView::setMeasureFrameTime(int)
{
    m_measureFrameTime = m_measureFrameTimeCheckBox && m_measureFrameTimeCheckBox->isChecked();
    // The old callback is removed whatever the new state is, so switching on twice cannot leave
    // two callbacks registered.
    if (m_frameTimerCallbackSet) {
        m_frameTimer.removeCallback(m_frameTimerCallback);
        m_frameTimerCallbackSet = false;
    }
    if (!m_measureFrameTime) {
        m_frameTimer.reset();
        return;
    }
    m_frameTimer.start();
    m_frameTimerCallback = m_frameTimer.addCallback([this] { updateFrameTimeUI(); });
    m_frameTimerCallbackSet = true;
}

void OSGRenderView::setFrameTimeNumFramesToAverage(int numFramesToAverage)
{
    // The lower bound has to be applied before the cast: -1 would turn into 4294967295 samples.
    m_frameTimer.setSampleCount(static_cast<unsigned>(std::max(1, numFramesToAverage)));
}

void OSGRenderView::updateFrameTimeUI()
{
    // The timer's value is in seconds: 0.0166667 is shown as 16.6667 ms. The frame rate below is
    // shown as it comes.
    if (m_frameTimeEdit)
        m_frameTimeEdit->setText(QString::number(m_frameTimer.getValueB() * 1000.0, 'g', 6));
    if (m_fpsEdit)
        m_fpsEdit->setText(QString::number(m_frameTimer.getValueA(), 'g', 6));
}

// Index 0 hides the gizmo; 1 to 4 choose a corner in the order of the combo box entries. The size
// is read from the spin box on each call, so one method serves a change of either control.
void OSGRenderView::coordinateSystemOverlayChanged(int index)
{
    const float s = m_coordinateSystemSizeSpinBox ? static_cast<float>(m_coordinateSystemSizeSpinBox->value()) : 0.25f;
    struct Placement
    {
        float x, y;
    };
    // Lower-left corners as fractions of the window, with the origin at the bottom left. For s =
    // 0.25, index 2 (right-bottom) gives (0.75, 0) and index 4 (right-top) gives (0.75, 0.75), so
    // the square touches the window's edges.
    const Placement placements[] = {{0.f, 0.f}, {1.f - s, 0.f}, {0.f, 1.f - s}, {1.f - s, 1.f - s}};
    if (index == 0) {
        setCoordinateSystemVisible(false);
        return;
    }
    // Index 0 has been dealt with, so past this check index - 1 is within 0 to 3. A combo box
    // without a selection reports -1 and ends here.
    if (index < 0 || index > 4) {
        VLOG_WARN << "Unknown coordinate system position.";
        return;
    }
    setCoordinateSystemVisible(true);
    const Placement& place = placements[index - 1];
    const int width = m_window ? static_cast<int>(m_window->getWidth()) : 0;
    const int height = m_window ? static_cast<int>(m_window->getHeight()) : 0;
    m_coordinateSystemOverlay.setSize(place.x, place.y, s, s, width, height, true);
}

void OSGRenderView::coordinateSystemSizeChanged(double)
{
    // Places the gizmo again, because its corner depends on the size. With "Disabled" chosen it
    // stays hidden.
    if (m_coordinateSystemComboBox)
        coordinateSystemOverlayChanged(m_coordinateSystemComboBox->currentIndex());
}
