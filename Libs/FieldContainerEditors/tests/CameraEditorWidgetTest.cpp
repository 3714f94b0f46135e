// The camera editor on a display: the rows it shows per camera type, the values it shows, and that
// a receiver wired to its widgets, as the viewer's settings panel wires them, gets nothing back
// while the editor fills itself.

#include "CameraEditorWidget.h"

#include "OSGOrthographicCamera.h"
#include "OSGPerspectiveCamera.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(CameraEditorWidget, PerspectiveAndOrthographicCamerasShowTheirOwnRows)
{
    OSG::PerspectiveCameraRecPtr perspective = OSG::PerspectiveCamera::create();
    perspective->setFov(static_cast<float>(M_PI / 2));
    perspective->setNear(0.5f);
    perspective->setFar(250.0f);
    CameraEditorWidget editor(perspective);
    editor.show();
    EXPECT_EQ(editor.objectName(), "CameraEditorWidget");
    EXPECT_NEAR(editor.fieldOfViewDoubleSpinBox->value(), 90.0, 1e-4);
    EXPECT_DOUBLE_EQ(editor.nearPlaneDoubleSpinBox->value(), 0.5);
    EXPECT_DOUBLE_EQ(editor.farPlaneDoubleSpinBox->value(), 250.0);
    EXPECT_TRUE(editor.fieldOfViewDoubleSpinBox->isVisible());
    EXPECT_TRUE(editor.fieldOfViewLabel->isVisible());
    for (QWidget* hidden :
         {static_cast<QWidget*>(editor.horizontalSizeLabel), static_cast<QWidget*>(editor.horizontalSizeDoubleSpinBox),
          static_cast<QWidget*>(editor.verticalSizeLabel), static_cast<QWidget*>(editor.verticalSizeDoubleSpinBox)})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_EQ(editor.cameraTypeComboBox->currentText(), "Perspective");

    OSG::OrthographicCameraRecPtr orthographic = OSG::OrthographicCamera::create();
    orthographic->setHorizontalSize(2.0f);
    orthographic->setVerticalSize(3.0f);
    editor.setCamera(orthographic);
    EXPECT_EQ(editor.getCamera(), orthographic);
    EXPECT_DOUBLE_EQ(editor.horizontalSizeDoubleSpinBox->value(), 2.0);
    EXPECT_DOUBLE_EQ(editor.verticalSizeDoubleSpinBox->value(), 3.0);
    EXPECT_FALSE(editor.fieldOfViewDoubleSpinBox->isVisible());
    EXPECT_TRUE(editor.horizontalSizeDoubleSpinBox->isVisible());
    EXPECT_TRUE(editor.verticalSizeLabel->isVisible());
    EXPECT_EQ(editor.cameraTypeComboBox->currentText(), "Orthographic");

    // The same camera again: its changed values are shown, the reference kept.
    orthographic->setVerticalSize(7.0f);
    editor.setCamera(orthographic);
    EXPECT_EQ(editor.getCamera(), orthographic);
    EXPECT_DOUBLE_EQ(editor.verticalSizeDoubleSpinBox->value(), 7.0);

    // No camera: the form keeps what it showed.
    editor.setCamera(nullptr);
    EXPECT_DOUBLE_EQ(editor.verticalSizeDoubleSpinBox->value(), 7.0);
}

TEST(CameraEditorWidget, FillingNeverFeedsRoundedValuesBackIntoTheCamera)
{
    OSG::PerspectiveCameraRecPtr camera = OSG::PerspectiveCamera::create();
    camera->setNear(1e-9f);
    camera->setFov(3.2f); // above 178 degrees
    CameraEditorWidget editor;
    // Wired as the settings panel wires it: each spin box writes its value into the camera.
    QObject::connect(editor.nearPlaneDoubleSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged),
                     [&](double value) { camera->setNear(static_cast<float>(value)); });
    QObject::connect(editor.fieldOfViewDoubleSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged),
                     [&](double value) { camera->setFov(static_cast<float>(value / 360.0 * 2.0 * M_PI)); });
    QSignalSpy typeChanges(editor.cameraTypeComboBox, qOverload<int>(&QComboBox::currentIndexChanged));
    editor.setCamera(camera);
    EXPECT_FLOAT_EQ(camera->getNear(), 1e-9f);
    EXPECT_FLOAT_EQ(camera->getFov(), 3.2f);
    EXPECT_DOUBLE_EQ(editor.fieldOfViewDoubleSpinBox->value(), 178.0);
    EXPECT_DOUBLE_EQ(editor.nearPlaneDoubleSpinBox->value(), 0.0);
    EXPECT_EQ(typeChanges.count(), 0);

    // What the user enters still reaches the camera.
    editor.nearPlaneDoubleSpinBox->setValue(0.25);
    EXPECT_FLOAT_EQ(camera->getNear(), 0.25f);
}

} // namespace
