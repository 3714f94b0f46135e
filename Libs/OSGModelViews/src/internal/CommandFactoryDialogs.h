#pragma once
// The command factory's questions asked through the real dialogs: each question makes its dialog
// for this one request, prepares it, runs it modally over the active window and reads the accepted
// values by the widgets' object names. Files are chosen through QFileDialog behind two replaceable
// choosers, so tests can answer them.

#include "ICommandFactoryDialogs.h"

#include <QString>

#include <functional>

class QWidget;

class CommandFactoryDialogs : public ICommandFactoryDialogs
{
public:
    // (parent, caption, start folder, filter) -> the chosen path, empty when cancelled.
    using OpenFileChooser =
        std::function<QString(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)>;
    // (parent, caption, start folder, filter, preselected filter) -> the chosen path, empty when cancelled.
    using SaveFileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& folder,
                                                  const QString& filter, const QString& selectedFilter)>;

    // QFileDialog's choosers.
    CommandFactoryDialogs();

    void setOpenFileChooser(OpenFileChooser chooser) { m_openFile = std::move(chooser); }
    void setSaveFileChooser(SaveFileChooser chooser) { m_saveFile = std::move(chooser); }

    std::optional<NewNodeValues> askNewNode() override;
    std::optional<LightValues> askNewLight() override;
    std::optional<LightValues> askEditLight(OSG::Light* light, const std::string& name) override;
    std::optional<CameraValues> askCamera() override;
    std::optional<PlaneValues> askPlane() override;
    std::optional<BoxValues> askBox() override;
    std::optional<ConeValues> askCone() override;
    std::optional<CylinderValues> askCylinder() override;
    std::optional<TorusValues> askTorus() override;
    std::optional<SphereValues> askSphere() override;
    std::optional<OptimizeValues> askOptimize() override;
    // The open dialog's parent is the scene tree of the panel whose menu asked, when it is known.
    std::optional<std::string> askOpenFileName(QObject* requester, const QString& caption,
                                               const QString& filter) override;
    // The save dialog has no parent.
    std::optional<std::string> askSaveFileName(QObject* requester, const QString& caption, const QString& filter,
                                               const QString& selectedFilter) override;

private:
    OpenFileChooser m_openFile;
    SaveFileChooser m_saveFile;
};
