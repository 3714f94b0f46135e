/*
 * Copies the values of a camera into the widgets of the form. The constructor that takes a camera
 * and setCamera both end in updateFromCamera, which chooses by the camera's dynamic type what to
 * fill and which rows to show.
 */
#include "CameraEditorWidget.h"

#include "OSGOrthographicCamera.h"
#include "OSGPerspectiveCamera.h"

#include <QSignalBlocker>

#include <array>

CameraEditorWidget::CameraEditorWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setupUi(this);
}

CameraEditorWidget::CameraEditorWidget(OSG::CameraRecPtr camera, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_camera(std::move(camera))
{
    setupUi(this);
    // Must follow setupUi, which creates the widgets written here. Called from a constructor, it
    // runs this class's version even when a derived class overrides it.
    updateFromCamera();
}

CameraEditorWidget::~CameraEditorWidget() = default;

void CameraEditorWidget::setCamera(OSG::CameraRecPtr camera)
{
    if (camera != m_camera)
        m_camera = std::move(camera);
    // Runs for the same camera too, since its values may have changed since the last call.
    updateFromCamera();
}

void CameraEditorWidget::showPerspectiveRows(bool perspective)
{
    fieldOfViewLabel->setVisible(perspective);
    fieldOfViewDoubleSpinBox->setVisible(perspective);
    for (QWidget* widget : std::array<QWidget*, 4>{horizontalSizeLabel, horizontalSizeDoubleSpinBox, verticalSizeLabel,
                                                   verticalSizeDoubleSpinBox})
        widget->setVisible(!perspective);
}

void CameraEditorWidget::updateFromCamera()
{
    if (m_camera) {
        // The blockers act until the end of this block, so they cover each setValue and
        // setCurrentIndex below.
        const QSignalBlocker blockType(cameraTypeComboBox);
        const QSignalBlocker blockNear(nearPlaneDoubleSpinBox);
        const QSignalBlocker blockFar(farPlaneDoubleSpinBox);
        const QSignalBlocker blockFov(fieldOfViewDoubleSpinBox);
        const QSignalBlocker blockHorizontal(horizontalSizeDoubleSpinBox);
        const QSignalBlocker blockVertical(verticalSizeDoubleSpinBox);
        nearPlaneDoubleSpinBox->setValue(m_camera->getNear());
        farPlaneDoubleSpinBox->setValue(m_camera->getFar());
        // A camera of neither type gets only its planes shown; the type and the visible rows stay
        // as they were.
        if (auto* perspective = dynamic_cast<OSG::PerspectiveCamera*>(m_camera.get())) {
            // The camera holds radians: 1.5707964 / 6.2831855 * 360 gives 90 degrees.
            const float degrees = perspective->getFov() / 6.2831855f * 360.0f;
            fieldOfViewDoubleSpinBox->setValue(degrees);
            // Index 0 is perspective and 1 orthographic, which must match the order of the entries
            // in the form.
            cameraTypeComboBox->setCurrentIndex(0);
            showPerspectiveRows(true);
        } else if (auto* orthographic = dynamic_cast<OSG::OrthographicCamera*>(m_camera.get())) {
            horizontalSizeDoubleSpinBox->setValue(orthographic->getHorizontalSize());
            verticalSizeDoubleSpinBox->setValue(orthographic->getVerticalSize());
            cameraTypeComboBox->setCurrentIndex(1);
            showPerspectiveRows(false);
        }
    }
    update();
}
